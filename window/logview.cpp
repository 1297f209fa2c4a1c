/*
 * Shows the log as wrapped rows and turns keys and mouse into scrolling, selecting and bytes for
 * the device. Changes to the store end in afterChange, at once or, within a batch, once at
 * endBatch. following_ says whether the view sticks to the end; setTop decides it for scrolling,
 * and holdView switches it off without moving. The scroll bar and the new lines button are derived
 * from following_ and top_, so they are updated after either changes.
 */
#include "window/logview.h"

#include "window/keybytes.h"
#include "window/logaccessible.h"
#include "window/logactions.h"
#include "window/logpainter.h"
#include "window/newlinesbutton.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace
{
constexpr int kWheelRows = 3;
} // namespace

LogView::LogView(QWidget* parent, std::size_t maxLines, std::size_t maxBytes)
    : QAbstractScrollArea(parent), store_(maxLines, maxBytes), look_(LogLook::standard())
{
    setFont(look_.font);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width, and with it the wrapping, from
    // changing as the log grows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, look_.base);
    colours.setColor(QPalette::Text, look_.text);
    setPalette(colours);
    // paintEvent fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);

    newLinesButton_ = new NewLinesButton(viewport());
    connect(newLinesButton_, &QToolButton::clicked, this, &LogView::followEnd);

    actions_ = new LogActions(*this);
    connect(actions_->copy(), &QAction::triggered, this, &LogView::copy);
    connect(actions_->selectAll(), &QAction::triggered, this, &LogView::selectAll);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LogView::scrollBarMoved);
    LogAccessible::install();
    connect(this, &LogView::logChanged, this, &LogView::tellAssistiveTechnology);
    connect(this, &LogView::scrolled, this, &LogView::tellAssistiveTechnology);
    columns_ = columnsForWidth();
    seenFirstId_ = store_.firstId();
}

void LogView::addLine(const QString& line)
{
    store_.addLine(line);
    if (!batching_)
        afterChange();
}

void LogView::appendText(const QByteArray& bytes)
{
    store_.appendText(bytes);
    if (!batching_)
        afterChange();
}

void LogView::scrollToEnd()
{
    // At the bottom the view follows every block anyway; scrolled away it stays where the user is.
    if (!batching_)
        afterChange();
}

void LogView::clear()
{
    store_.clear();
    selection_.clear();
    currentMatch_.reset();
    // The place the user had scrolled to is gone with the lines, so the view goes back to the end.
    following_ = true;
    if (!batching_)
        afterChange();
}

void LogView::beginBatch()
{
    batching_ = true;
}

void LogView::endBatch()
{
    batching_ = false;
    afterChange();
}

void LogView::afterChange()
{
    // The first id moves when old lines leave the store. The selection and the current match may
    // then point at lines that are gone, so both are trimmed before anything is drawn from them.
    if (store_.firstId() != seenFirstId_) {
        seenFirstId_ = store_.firstId();
        const bool hadSelection = !selection_.isEmpty();
        selection_.keepFrom(store_);
        if (hadSelection && selection_.isEmpty())
            emit selectionChanged();
        if (currentMatch_ && currentMatch_->line < seenFirstId_)
            currentMatch_.reset();
    }
    search_.storeChanged(store_);
    if (following_)
        top_ = rows().bottomTop(viewRows());
    else if (top_.line < store_.firstId())
        setTopRow({store_.firstId(), 0});
    updateScrollBar();
    updateNewLinesButton();
    viewport()->update();
    emit logChanged();
}

void LogView::setSelection(LogPosition from, LogPosition to)
{
    selection_.start(store_, from, LogSelection::Unit::Character);
    selection_.extendTo(store_, to);
    viewport()->update();
    emit selectionChanged();
}

std::uint64_t LogView::newLineCount() const
{
    // Ids don't shift when old lines are dropped, so the difference stays right: leaving at end id
    // 500 and being at 512 now gives 12.
    return following_ ? 0 : store_.endId() - endIdWhenLeft_;
}

void LogView::showMatch(std::optional<LogPosition> at)
{
    currentMatch_ = at;
    // Without this, a view at the end would move away from the match with the next text.
    if (at)
        holdView();
    if (at && !rows().rowOf(top_, *at, viewRows() - 1)) {
        // The match goes a third of the way down, with the lines before it for context.
        const RowAnchor matchRow{at->line, at->column / rows().columns()};
        // With 100 columns, a match at column 250 is in row 2 of its line; in a view of 30 rows
        // the top goes 10 rows above that.
        setTop(rows().moved(matchRow, -viewRows() / 3));
    }
    viewport()->update();
}

void LogView::searchChanged()
{
    currentMatch_.reset();
    viewport()->update();
}

qsizetype LogView::viewRows() const
{
    // Counts whole rows only: a height of 105 with rows of 20 gives 5. The minimum of 1 keeps
    // paging and placing working in a view with no height yet.
    return std::max(1, viewport()->height() / look_.lineHeight);
}

qsizetype LogView::columnsForWidth() const
{
    // The margin is taken off both sides: a width of 810, a margin of 5 and cells of 8 give 100
    // columns.
    const qreal usable = viewport()->width() - 2 * look_.margin;
    return std::max<qsizetype>(1, qsizetype(usable / look_.cellWidth));
}

// Any move the user makes goes through here: at the bottom the view follows, elsewhere it stays.
void LogView::setTop(RowAnchor top)
{
    const RowAnchor bottom = rows().bottomTop(viewRows());
    const bool wasFollowing = following_;
    // A top at or past the last screen is pulled back to it and turns following on, so scrolling
    // down to the end is enough to resume.
    following_ = top >= bottom;
    setTopRow(following_ ? bottom : top);
    // Taken only on leaving the end; further scrolling must not restart the count of new lines.
    if (wasFollowing && !following_)
        endIdWhenLeft_ = store_.endId();
    updateScrollBar();
    updateNewLinesButton();
    viewport()->update();
    emit scrolled();
}

void LogView::setTopRow(RowAnchor top)
{
    top_ = top;
    // Remembers the top row's first character, because a row number means nothing once the width
    // changes.
    topColumn_ = top.row * columns_;
}

// Stops following while the same rows stay on screen. setTop could not do this at the bottom,
// where it would turn following on again.
void LogView::holdView()
{
    if (!following_)
        return;
    following_ = false;
    endIdWhenLeft_ = store_.endId();
    updateScrollBar();
    updateNewLinesButton();
}

void LogView::scrollByRows(qsizetype delta)
{
    setTop(rows().moved(top_, delta));
}

void LogView::scrollToLine(std::uint64_t line)
{
    setTop({std::clamp(line, store_.firstId(), store_.lastId()), 0});
}

void LogView::followEnd()
{
    setTop(rows().bottomTop(viewRows()));
}

void LogView::scrollBarMoved(int value)
{
    // updateScrollBar also causes valueChanged. Taken as a user's move, it would put the top at
    // row 0 of its line and lose the place within a wrapped line.
    if (!updatingScrollBar_)
        scrollToLine(store_.firstId() + std::uint64_t(value));
}

// The bar counts lines, not rows: its range is then known without wrapping the whole log.
void LogView::updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const std::uint64_t first = store_.firstId();
    updatingScrollBar_ = true;
    bar->setRange(0, int(rows().bottomTop(viewRows()).line - first));
    bar->setPageStep(int(viewRows()));
    bar->setValue(following_ ? bar->maximum() : int(top_.line - first));
    updatingScrollBar_ = false;
}

void LogView::updateNewLinesButton()
{
    if (following_)
        newLinesButton_->hide();
    else
        newLinesButton_->showCount(newLineCount());
}

std::pair<std::uint64_t, std::uint64_t> LogView::visibleLines() const
{
    const RowAnchor last = rows().moved(top_, viewRows() - 1);
    return {top_.line, last.line};
}

// Gives the cell's rectangle in the viewport, or a null one when the position is off screen. With
// 80 columns, column 80 of an 80-byte line lies after cell 79 of row 0, but in a 200-byte line it
// is the first cell of row 1.
QRect LogView::cellRect(LogPosition at) const
{
    const std::optional<qsizetype> row = rows().rowOf(top_, at, viewRows());
    if (!row)
        return {};
    // The end of a line that fills its last row is drawn after that row's last cell.
    const qsizetype inRow =
        at.column % columns_ == 0 && at.column > 0 && at.column == store_.line(at.line).size()
            ? columns_
            : at.column % columns_;
    return QRectF(look_.margin + inRow * look_.cellWidth, *row * look_.lineHeight, look_.cellWidth,
                  look_.lineHeight)
        .toAlignedRect();
}

LogPosition LogView::positionAt(QPoint point, bool nearestGap) const
{
    const qreal x = (point.x() - look_.margin) / look_.cellWidth;
    // At x = 3.6 the nearest gap is 4, while the character under the point is 3.
    const qsizetype column = qsizetype(nearestGap ? x + 0.5 : x);
    const qsizetype row = point.y() / look_.lineHeight;
    // Division rounds towards zero, so a point slightly above the view would count as row 0; it is
    // sent to the row above the top instead.
    if (point.y() < 0)
        return rows().positionAt(rows().moved(top_, -1), 0, 0);
    return rows().positionAt(top_, row, std::max<qsizetype>(column, 0));
}

// Once a frame at most: the text on screen changed.
void LogView::tellAssistiveTechnology()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::VisibleDataChanged);
    QAccessible::updateAccessibility(&event);
}

void LogView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), look_.base);
    LogPainter(look_, store_, selection_, search_, currentMatch_)
        .paint(painter, top_, columns_, viewport()->height());
}

void LogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const qsizetype columns = columnsForWidth();
    // The top row keeps its first character on screen, so narrow-wide-narrow comes back.
    columns_ = columns;
    // Row 3 at 40 columns starts at column 120, which is in row 1 at 100 columns. topColumn_ stays
    // 120 here, so going back to 40 columns finds row 3 again.
    top_ = rows().moved({top_.line, topColumn_ / columns_}, 0);
    afterChange();
}

bool LogView::handleNavigationKey(const QKeyEvent& event)
{
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    switch (event.key()) {
    case Qt::Key_PageUp:
        // One row less than a screen keeps a row of the old page in sight.
        scrollByRows(-std::max<qsizetype>(1, viewRows() - 1));
        return true;
    case Qt::Key_PageDown:
        scrollByRows(std::max<qsizetype>(1, viewRows() - 1));
        return true;
    case Qt::Key_Up:
        scrollByRows(-1);
        return true;
    case Qt::Key_Down:
        scrollByRows(1);
        return true;
    case Qt::Key_Home:
        if (control)
            setTop({store_.firstId(), 0});
        // Without Ctrl the key is not used here and goes on to bytesForKey, as End does below.
        return control;
    case Qt::Key_End:
        if (control)
            followEnd();
        return control;
    default:
        return false;
    }
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    // The order matters: a key used by an enabled action or for scrolling never reaches the
    // device. What gives no bytes either is ignored, so the parent gets it.
    if (actions_->trigger(*event) || handleNavigationKey(*event))
        return;
    const QByteArray bytes = bytesForKey(*event);
    if (bytes.isEmpty()) {
        event->ignore();
        return;
    }
    emit bytesTyped(bytes);
}

void LogView::wheelEvent(QWheelEvent* event)
{
    // Turning the wheel up gives a positive angle: one notch of 120 is 1 step, which moves 3 rows
    // towards older lines.
    const int steps = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        scrollByRows(-steps * kWheelRows);
    event->accept();
}

void LogView::selectFromMouse(const QMouseEvent& event, LogSelection::Unit unit)
{
    // A character selection runs between gaps, but a word or line is chosen by the character under
    // the pointer; rounding there could pick the neighbour.
    const bool gap = unit == LogSelection::Unit::Character;
    const LogPosition at = positionAt(event.position().toPoint(), gap);
    if (unit == LogSelection::Unit::Character && event.modifiers().testFlag(Qt::ShiftModifier))
        selection_.extendTo(store_, at);
    else
        selection_.start(store_, at, unit);
    // Selecting holds the lines where they are, or they would run away under the mouse.
    if (!selection_.isEmpty())
        holdView();
    viewport()->update();
    emit selectionChanged();
}

void LogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
        actions_->pasteSelection()->trigger();
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends the third click as an ordinary press after the double click, so clicks_ has to
    // recognise it.
    const bool triple = clicks_.isTripleClick(event->position().toPoint());
    selectFromMouse(*event, triple ? LogSelection::Unit::Line : LogSelection::Unit::Character);
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    clicks_.doubleClicked(event->position().toPoint());
    selectFromMouse(*event, LogSelection::Unit::Word);
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    // In a move event button() is empty; the held buttons are in buttons().
    if (!event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    // Dragging past an edge scrolls, so a selection can reach beyond the screen.
    if (at.y() < 0)
        scrollByRows(-1);
    else if (at.y() >= viewport()->height())
        scrollByRows(1);
    // Comes after the scrolling, so the point is read against the new top row and the selection
    // grows by the row just revealed.
    selection_.extendTo(store_, positionAt(at));
    if (!selection_.isEmpty())
        holdView();
    viewport()->update();
    emit selectionChanged();
}

void LogView::mouseReleaseEvent(QMouseEvent* event)
{
    // What the mouse selected is the X selection, for a middle click elsewhere; the clipboard
    // stays as it was.
    if (event->button() == Qt::LeftButton && !selection_.isEmpty())
        QApplication::clipboard()->setText(selection_.text(store_), QClipboard::Selection);
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    actions_->showMenu(event->globalPos(), !selection_.isEmpty());
}

void LogView::copy()
{
    // With nothing selected the clipboard keeps what it had.
    if (!selection_.isEmpty())
        QApplication::clipboard()->setText(selection_.text(store_));
}

void LogView::selectAll()
{
    selection_.selectAll(store_);
    viewport()->update();
    emit selectionChanged();
}
