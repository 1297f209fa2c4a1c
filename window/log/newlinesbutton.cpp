/*
 * Keeps an overlay button hidden until showCount gives it a text, then fits it to that text and
 * pins it to the parent's lower right corner.
 */
#include "window/log/newlinesbutton.h"

#include <QLocale>

namespace
{
constexpr int kMargin = 6;
}

NewLinesButton::NewLinesButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("newLinesButton"));
    setToolTip(QStringLiteral("К концу лога (Ctrl+End)"));
    setCursor(Qt::ArrowCursor);
    hide();
}

void NewLinesButton::showCount(std::uint64_t count)
{
    setText(count == 0
                ? QStringLiteral("▼")
                : QStringLiteral("▼ ") + QLocale(QLocale::Russian).toString(qulonglong(count)));
    // The new size must be settled first, since the move subtracts this width and height.
    adjustSize();
    move(parentWidget()->width() - width() - kMargin,
         parentWidget()->height() - height() - kMargin);
    show();
}
