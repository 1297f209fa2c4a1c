/*
 * Shows a bounded store of log lines and keeps one row of it, top_, at the top of the viewport.
 * Text that arrives goes into the store and then through afterChange, which trims what pointed at
 * dropped lines, places the top row and asks for a frame; within a batch that happens once, at the
 * end. Moves by the user go through setTop, which decides whether the view follows the end.
 * Painting only reads this state. Keys are offered in turn to the actions, the device and the
 * view's own moves.
 */
#include "window/log/logview.h"

#include "window/log/keybytes.h"
#include "window/log/logaccessible.h"
#include "window/log/logactions.h"
#include "window/log/logcopier.h"
#include "window/log/lognavigation.h"
#include "window/log/logpainter.h"
#include "window/log/menuplace.h"
#include "window/log/newlinesbutton.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace
{
constexpr int kWheelRows = 3;
} // namespace

LogView::LogView(QWidget* parent, std::size_t maxLines, std::size_t maxBytes)
    : QAbstractScrollArea(parent), store_(maxLines, maxBytes), look_(LogLook::standard()),
      frames_(viewport(), [this] {
          // Called later, so it reads the state of that moment. frames_ is declared after the
          // members used here, so they are built before it and outlive it.
          return LogFrame{rows(), top_, following_, viewRows(), look_.lineHeight};
      })
{
    setFont(look_.font);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, look_.base);
    colours.setColor(QPalette::Text, look_.text);
    setPalette(colours);
    viewport()->setAutoFillBackground(false);
    // Painting fills what it draws: Qt may then move the viewport's pixels instead of redrawing.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without an input method, characters come as plain key presses, which keyPressEvent turns
    // into bytes.
    setAttribute(Qt::WA_InputMethodEnabled, false);

    newLinesButton_ = new NewLinesButton(viewport());
    connect(newLinesButton_, &QToolButton::clicked, this, &LogView::followEnd);

    actions_ = new LogActions(*this);
    copier_ = new LogCopier(this);
    connect(actions_->copy(), &QAction::triggered, this, &LogView::copy);
    connect(actions_->selectAll(), &QAction::triggered, this, &LogView::selectAll);
    connect(actions_->markLines(), &QAction::triggered, this, &LogView::toggleMarks);
    connect(actions_->nextMark(), &QAction::triggered, this, [this] { goToMark(true); });
    connect(actions_->previousMark(), &QAction::triggered, this, [this] { goToMark(false); });
    connect(actions_->lineTimes(), &QAction::toggled, this, &LogView::applyLineTimes);
    connect(actions_->lineTimeDeltas(), &QAction::toggled, this, &LogView::applyLineTimes);
    connect(actions_->colours(), &QAction::toggled, this, &LogView::setColoursShown);
    connect(actions_->hexChars(), &QAction::toggled, this, [this](bool shown) {
        hexChars_ = shown;
        relayout();
    });
    connect(actions_->terminalKeys(), &QAction::toggled, this, [this](bool on) {
        terminalKeys_ = on;
        store_.setLineEditing(on);
    });
    connect(actions_->zoomIn(), &QAction::triggered, this, [this] { setFontSize(fontSize() + 1); });
    connect(actions_->zoomOut(), &QAction::triggered, this,
            [this] { setFontSize(fontSize() - 1); });
    connect(actions_->zoomReset(), &QAction::triggered, this,
            [this] { setFontSize(LogLook::kStandardPoints); });

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LogView::scrollBarMoved);
    LogAccessible::install();
    connect(this, &LogView::logChanged, this, &LogView::tellAssistiveTechnology);
    connect(this, &LogView::scrolled, this, &LogView::tellAssistiveTechnology);
    columns_ = onScreen().columns();
    // Taken now so that the first afterChange doesn't see lines as dropped.
    seenFirstId_ = store_.firstId();
}

void LogView::addLine(const QString& line, LineTime time)
{
    store_.addLine(line, time);
    if (!batching_)
        afterChange();
}

void LogView::addLines(QByteArrayView rows, LineTime time)
{
    store_.addLines(rows, time);
    if (!batching_)
        afterChange();
}

void LogView::appendText(const QByteArray& bytes, LineTime time)
{
    store_.appendText(bytes, time);
    if (!batching_)
        afterChange();
}

void LogView::endLine()
{
    store_.endLine();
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
    repaintAll();
    store_.clear();
    selection_.clear();
    marked_.clear();
    currentMatch_.reset();
    // An emptied log has no place to stay at, so the view follows again and newLineCount gives 0.
    following_ = true;
    if (!batching_)
        afterChange();
}

// A flag, not a count: the first endBatch ends the batch, however often this was called.
void LogView::beginBatch()
{
    batching_ = true;
}

void LogView::endBatch()
{
    batching_ = false;
    afterChange();
}

// Brings the view in step with the store. The order matters: the top row is settled before the
// scroll bar, the button and the frame, which are worked out from it.
void LogView::afterChange()
{
    // A new first id means that lines have left the front of the store, so marks, selection and
    // current match may point at lines that are gone.
    if (store_.firstId() != seenFirstId_) {
        seenFirstId_ = store_.firstId();
        marked_.dropBefore(seenFirstId_);
        const bool hadSelection = !selection_.isEmpty();
        // Copied before keepFrom, which may move the start; comparing the two afterwards tells
        // whether the drawn selection changed.
        const LogPosition selectedFrom = selection_.begin();
        selection_.keepFrom(store_);
        if (hadSelection && selection_.isEmpty())
            emit selectionChanged();
        if (hadSelection && (selection_.isEmpty() || selection_.begin() != selectedFrom))
            repaintAll();
        if (currentMatch_ && currentMatch_->line < seenFirstId_) {
            currentMatch_.reset();
            repaintAll();
        }
    }
    search_.storeChanged(store_);
    if (following_)
        top_ = rows().bottomTop(viewRows());
    else if (top_.line < store_.firstId())
        setTopRow({store_.firstId(), 0});
    updateScrollBar();
    updateNewLinesButton();
    frames_.request();
    emit logChanged();
}

void LogView::setSelection(LogPosition from, LogPosition to)
{
    selection_.start(store_, from, LogSelection::Unit::Character);
    selection_.extendTo(store_, to);
    repaintAll();
    emit selectionChanged();
}

std::uint64_t LogView::newLineCount() const
{
    // With the end id at 500 when the view left the bottom and 512 now, 12 lines are new.
    return following_ ? 0 : store_.endId() - endIdWhenLeft_;
}

// An empty at only takes the mark away and leaves the view where it is.
void LogView::showMatch(std::optional<LogPosition> at)
{
    currentMatch_ = at;
    if (at)
        bringIntoView(*at);
    repaintAll();
}

void LogView::searchChanged()
{
    currentMatch_.reset();
    repaintAll();
}

void LogView::applyLineTimes()
{
    // Both time actions lead here, so a toggle that leaves the chosen mode as it was costs no new
    // layout.
    if (actions_->lineTimesChosen() == lineTimes_)
        return;
    lineTimes_ = actions_->lineTimesChosen();
    relayout();
}

// Any move the user makes goes through here: at the bottom the view follows, elsewhere it stays.
void LogView::setTop(RowAnchor top)
{
    const RowAnchor bottom = rows().bottomTop(viewRows());
    const bool wasFollowing = following_;
    // A top past the bottom is pulled back to it and counts as following, so callers need not
    // limit how far down they ask to go.
    following_ = top >= bottom;
    setTopRow(following_ ? bottom : top);
    // Noted only on leaving the bottom: moving about further up must not restart the count of new
    // lines.
    if (wasFollowing && !following_)
        endIdWhenLeft_ = store_.endId();
    updateScrollBar();
    updateNewLinesButton();
    repaintAll();
    emit scrolled();
}

void LogView::setTopRow(RowAnchor top)
{
    top_ = top;
    // Rows above the line's text have no first character to keep. With one such row, row 0 gives
    // -1 and row 1 the column its text starts at; relayout turns -1 back into row 0.
    topColumn_ = top.row < rows().leadRows(top.line) ? -1 : rows().firstColumnOf(top);
}

void LogView::bringIntoView(LogPosition at)
{
    // Needed even where the place is already on screen and nothing scrolls: while following, the
    // next line to arrive would push it away.
    holdView();
    // With 30 rows in view, the new top is taken 10 rows above the place sought.
    if (!rows().rowOf(top_, at, viewRows() - 1))
        setTop(rows().moved(rows().rowAt(at), -viewRows() / 3));
}

void LogView::holdView()
{
    // Returning here keeps the end id noted earlier, and with it the count of new lines.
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
    // An id outside the store goes to its first or last line, so a line dropped meanwhile is no
    // error.
    setTop({std::clamp(line, store_.firstId(), store_.lastId()), 0});
}

void LogView::followEnd()
{
    setTop(rows().bottomTop(viewRows()));
}

void LogView::scrollBarMoved(int value)
{
    // Changes made by updateScrollBar also arrive here. Taken for the user's, they would put the
    // top at row 0 of its line and lose the place inside a wrapped one.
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
    // The top row is itself one of the rows in view, hence one less to go down.
    const RowAnchor last = rows().moved(top_, viewRows() - 1);
    return {top_.line, last.line};
}

QRect LogView::cellRect(LogPosition at) const
{
    return onScreen().cellRect(rows(), top_, at);
}

LogPosition LogView::positionAt(QPoint point, bool nearestGap) const
{
    return onScreen().positionAt(rows(), top_, point, nearestGap);
}

// Once a frame at most: the text on screen changed.
void LogView::tellAssistiveTechnology()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::VisibleDataChanged);
    QAccessible::updateAccessibility(&event);
}

void LogView::paintEvent(QPaintEvent* event)
{
    frames_.painting();
    QPainter painter(viewport());
    const QRect area = event->rect();
    // Qt clears nothing beneath an opaque viewport, so the area takes the base colour before the
    // rows are drawn.
    painter.fillRect(area, look_.base);
    LineCells cells(store_, shownColumns());
    // A row more each side, for a glyph that reaches past its row.
    LogPainter(look_, cells, selection_, search_, currentMatch_, marked_)
        .paint(painter, rows(), top_, onScreen().textLeft(),
               {area.top() - look_.lineHeight, area.bottom() + 1 + look_.lineHeight});
}

void LogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void LogView::relayout()
{
    repaintAll();
    // Has to come before any use of rows(), which wraps at columns_.
    columns_ = onScreen().columns();
    // The top row keeps its first character on screen, so narrow-wide-narrow comes back.
    const RowAnchor top =
        topColumn_ < 0 ? RowAnchor{top_.line, 0} : rows().rowAt({top_.line, topColumn_});
    // Set directly and not by setTopRow, so that topColumn_ survives. For a plain line with 100
    // kept, a width of 80 puts the row from column 80 on top, and back at 50 the row from column
    // 100 returns.
    top_ = rows().moved(top, 0);
    // While following, this replaces the top just found with the one at the bottom.
    afterChange();
}

void LogView::move(const LogMove& move)
{
    if (move.kind == LogMove::Kind::ToStart)
        setTop({store_.firstId(), 0});
    else if (move.kind == LogMove::Kind::ToEnd)
        followEnd();
    else
        scrollByRows(move.rows);
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    // The actions come first, so a key that triggers one is not sent to the device as well.
    if (actions_->trigger(*event))
        return;
    // The Menu key of keyboards without one.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, mapFromGlobal(QCursor::pos()),
                               QCursor::pos(), event->modifiers());
        contextMenuEvent(&menu);
        return;
    }
    // With terminal keys on, the cursor and page keys are the device's; with Shift or Ctrl they
    // still move the view.
    const KeyBytes typed = bytesForKey(*event, terminalKeys_);
    if (!typed.bytes.isEmpty()) {
        // The echo is seen, as in a terminal.
        if (!following_)
            followEnd();
        emit bytesTyped(typed.bytes);
        return;
    }
    // Reached only by keys that gave no bytes, so a key the device gets doesn't also move the view
    // by this path.
    if (const std::optional<LogMove> to = logMoveForKey(*event, viewRows())) {
        move(*to);
        return;
    }
    if (!typed.refused.isEmpty()) {
        emit keyRefused(typed.refused);
        return;
    }
    // An ignored key goes on to the parent widget.
    event->ignore();
}

// When this returns false, Qt delivers the Tab to keyPressEvent as an ordinary key.
bool LogView::focusNextPrevChild(bool next)
{
    // Tab goes to the device while terminal keys are on; Shift+Tab still leaves the log.
    if (next && terminalKeys_)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void LogView::wheelEvent(QWheelEvent* event)
{
    // Qt counts 120 to a step, so a delta of 240 makes 2 steps: six rows towards the start of the
    // log, or two points more with Ctrl.
    const int steps = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    // Ctrl with the wheel sizes the font, as in editors and browsers.
    if (event->modifiers().testFlag(Qt::ControlModifier))
        setFontSize(fontSize() + steps);
    else if (steps != 0)
        scrollByRows(-steps * kWheelRows);
    event->accept();
}

void LogView::setFontSize(int points)
{
    points = std::clamp(points, LogLook::kMinPoints, LogLook::kMaxPoints);
    // At either limit a further step ends here, with no new layout and no signal.
    if (points == fontSize())
        return;
    look_ = LogLook::standard(points);
    setFont(look_.font);
    newLinesButton_->setFont(look_.font);
    relayout();
    emit fontSizeChanged(points);
}

// Hidden sequence bytes change how lines wrap and what can be selected or found, so the selection
// and the search are told before the lines are laid out again. The current match is dropped with
// the old way of reading the text.
void LogView::setColoursShown(bool shown)
{
    colours_ = shown;
    selection_.setSequencesHidden(shown);
    search_.setSequencesHidden(shown);
    currentMatch_.reset();
    relayout();
}

// The mouse handlers pass their events whole to mouse_, which as a friend selects and scrolls in
// this view.
void LogView::mousePressEvent(QMouseEvent* event)
{
    mouse_.press(*event);
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mouse_.doubleClick(*event);
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    mouse_.move(*event);
}

void LogView::mouseReleaseEvent(QMouseEvent* event)
{
    mouse_.release(*event);
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->globalPos();
    // A menu opened by key has no click to appear at. Its place is worked out in viewport
    // coordinates, from the start of the selection or an empty rectangle where there is none, and
    // mapped back to the screen.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect start = selection_.isEmpty() ? QRect() : cellRect(selection_.begin());
        at = viewport()->mapToGlobal(
            keyboardMenuPlace(viewport()->mapFromGlobal(at), viewport()->rect(), start));
    }
    actions_->showMenu(at, !selection_.isEmpty());
}

void LogView::copy()
{
    copySelection(QClipboard::Clipboard);
}

// The one way the selection leaves the log, so that the clipboard and the X selection agree.
void LogView::copySelection(QClipboard::Mode mode)
{
    if (!selection_.isEmpty())
        copier_->copy(store_, selection_.begin(), selection_.end(), shownColumns(), colours_, mode);
}

QString LogView::shownText(LogPosition from, LogPosition to) const
{
    return LineCells(store_, shownColumns()).text(from, to, colours_);
}

// Only the selection changes: the view neither scrolls nor stops following.
void LogView::selectAll()
{
    selection_.selectAll(store_);
    repaintAll();
    emit selectionChanged();
}
