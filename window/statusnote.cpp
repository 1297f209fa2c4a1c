#include "window/statusnote.h"

StatusNote::StatusNote(QWidget& replaced, QWidget* parent) : QLabel(parent), replaced_(replaced)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Never wider than the panel it stands in for.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    timer_.setSingleShot(true);
    timer_.setInterval(kShownMs);
    connect(&timer_, &QTimer::timeout, this, &StatusNote::end);
    hide();
}

void StatusNote::showNote(const QString& text, Qt::TextElideMode mode)
{
    // As wide as the panel it stands in for; the whole text is the tooltip.
    const int room = replaced_.contentsRect().width() - fontMetrics().horizontalAdvance(u'x');
    setText(fontMetrics().elidedText(text, mode, room));
    setToolTip(text);
    replaced_.hide();
    show();
    timer_.start();
}

void StatusNote::end()
{
    hide();
    replaced_.show();
}
