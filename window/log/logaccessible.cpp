/*
 * Translates between the flat character offsets of the accessibility interface and the store's
 * lines and columns, with the view's visible lines as the whole document. positionOf() and
 * offsetOf() do this for the text, selection and geometry methods, and offset 0 is the start of
 * the first visible line. Nothing is cached: the visible lines are asked for at each call, so an
 * offset kept across a scroll names other text.
 */
#include "window/log/logaccessible.h"

#include "window/log/logview.h"

#include <algorithm>

namespace
{
QAccessibleInterface* createFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("LogView"))
        return new LogAccessible(static_cast<LogView*>(object));
    // Null lets QAccessible go on to other factories.
    return nullptr;
}
} // namespace

LogAccessible::LogAccessible(LogView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

void LogAccessible::install()
{
    // The static's initialiser runs once, so repeated calls register one factory.
    static const bool installed = [] {
        QAccessible::installFactory(createFor);
        return true;
    }();
    Q_UNUSED(installed);
}

LogView* LogAccessible::view() const
{
    return static_cast<LogView*>(widget());
}

QAccessible::State LogAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

void* LogAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Offsets count the characters of the lines on screen, one more for each break between them.
LogPosition LogAccessible::positionOf(int offset) const
{
    const LineStore& store = view()->store();
    const auto [first, last] = view()->visibleLines();
    qsizetype left = std::max(offset, 0);
    for (std::uint64_t line = first; line <= last; ++line) {
        const qsizetype length = store.line(line).size();
        // A line that continues the previous one has no break before it. After a visible line of 5
        // characters, offset 6 is column 0 of the next line if a break lies between, and column 1
        // if it continues.
        const bool breakAfter = line < last && !store.continuesPrevious(line + 1);
        if (left <= length || line == last)
            return {line, std::min(left, length)};
        left -= length + (breakAfter ? 1 : 0);
    }
    // Reached only when first is past last, so that the loop never runs.
    return {last, 0};
}

int LogAccessible::offsetOf(LogPosition at) const
{
    const auto [first, last] = view()->visibleLines();
    // A selection may reach beyond the screen: an end above it becomes offset 0, one below it the
    // end of the last line.
    at =
        std::clamp(at, LogPosition{first, 0}, LogPosition{last, view()->store().line(last).size()});
    // Measured on the store's own text, so its breaks must be counted as positionOf() counts them.
    return int(view()->store().text({first, 0}, at).size());
}

void LogAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // There is one selection at most, index 0; otherwise both offsets stay 0.
    if (selectionIndex != 0 || view()->selection().isEmpty())
        return;
    *startOffset = offsetOf(view()->selection().begin());
    *endOffset = offsetOf(view()->selection().end());
}

int LogAccessible::selectionCount() const
{
    return view()->selection().isEmpty() ? 0 : 1;
}

void LogAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LogAccessible::removeSelection(int)
{
    view()->setSelection({}, {});
}

void LogAccessible::setSelection(int, int startOffset, int endOffset)
{
    view()->setSelection(positionOf(startOffset), positionOf(endOffset));
}

int LogAccessible::cursorPosition() const
{
    return 0; // the log has no caret: nothing is typed into it
}

void LogAccessible::setCursorPosition(int) {}

QString LogAccessible::text(int startOffset, int endOffset) const
{
    return view()->store().text(positionOf(startOffset), positionOf(endOffset));
}

int LogAccessible::characterCount() const
{
    const auto [first, last] = view()->visibleLines();
    // The offset of the end of the last visible line is the count.
    return offsetOf({last, view()->store().line(last).size()});
}

QRect LogAccessible::characterRect(int offset) const
{
    const QRect cell = view()->cellRect(positionOf(offset));
    // A position without a cell gives an empty rectangle, not one at a mapped corner.
    if (cell.isEmpty())
        return {};
    return QRect(view()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int LogAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(local))
        return -1;
    return offsetOf(view()->positionAt(local, false));
}

void LogAccessible::scrollToSubstring(int startIndex, int)
{
    // Only the start counts: its line is brought into view.
    view()->scrollToLine(positionOf(startIndex).line);
}

QString LogAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}
