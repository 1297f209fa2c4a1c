#include "window/statuspanel.h"

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

QSize StatusPanel::sizeHint() const
{
    const QSize text = QLabel::sizeHint();
    // Qt's hint keeps half an 'x' before the text in a framed label; the same after it, and no
    // more: the record panel beside it needs the rest.
    const int padded = text.width() + fontMetrics().horizontalAdvance(u'x') / 2;
    return {std::max(kMinWidth, padded), text.height()};
}
