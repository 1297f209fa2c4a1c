#pragma once

#include "log/linecells.h"
#include "log/linestore.h"
#include "log/logrows.h"
#include "log/logsearch.h"
#include "log/logselection.h"
#include "log/logsink.h"
#include "log/markedlines.h"
#include "window/common/loglook.h"
#include "window/log/logframes.h"
#include "window/log/loggeometry.h"
#include "window/log/logmouse.h"
#include "window/log/lognavigation.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <optional>

class LogActions;
class LogCopier;
class NewLinesButton;

// The terminal's log: a store of lines and a read-only view that draws only the rows on screen,
// wrapping lines at its width as it draws them. At the bottom it follows what arrives; scrolled
// away, the lines on screen stay put and a button counts the lines that came since. A column at
// its left can show when each line arrived, and a column after each hex row its bytes as
// characters. The colours of escape sequences are drawn and their
// bytes hidden; TABs reach the next of every eighth cell. What the user types in it goes to the
// device and shows nothing. With terminal keys on, the cursor, editing and function keys go to the
// device too, and the open last line takes the device's line editing (linestore.h).
class LogView : public QAbstractScrollArea, public LogSink
{
    Q_OBJECT
    // Selects in the view's store and moves its view as the mouse goes.
    friend class LogMouse;

public:
    explicit LogView(QWidget* parent = nullptr, std::size_t maxLines = LineStore::kDefaultMaxLines,
                     std::size_t maxBytes = LineStore::kDefaultMaxBytes);

    void addLine(const QString& line, LineTime time) override;
    void addLines(QByteArrayView rows, LineTime time) override;
    void appendText(const QByteArray& bytes, LineTime time) override;
    void endLine() override;
    void scrollToEnd() override;
    void clear() override;
    // Between these the operations are only stored; the view catches up once, at the end.
    void beginBatch();
    void endBatch();

    const LineStore& store() const { return store_; }
    // The whole log as it reads, lines joined by LF.
    QString text() const { return store_.text(store_.start(), store_.end()); }
    // The text from one place to another as copy gives it: with the columns that are shown.
    QString shownText(LogPosition from, LogPosition to) const;
    // Whether and how the time column shows; the log's actions switch it.
    LineTimes lineTimes() const { return lineTimes_; }
    // Whether hex rows show their characters; the log's actions switch it.
    bool hexCharsShown() const { return hexChars_; }
    ShownColumns shownColumns() const { return {lineTimes_, hexChars_}; }
    // Whether colours of escape sequences are drawn and their bytes hidden; the log's actions
    // switch it.
    bool coloursShown() const { return colours_; }
    void setColoursShown(bool shown);
    // The font's size in points; Ctrl with the wheel and the log's actions change it.
    int fontSize() const { return look_.font.pointSize(); }
    void setFontSize(int points);
    const LogSelection& selection() const { return selection_; }
    void setSelection(LogPosition from, LogPosition to);
    bool isFollowing() const { return following_; }
    // The lines the user marked; dropped lines lose their marks, a clear all of them.
    const MarkedLines& markedLines() const { return marked_; }
    std::uint64_t newLineCount() const;
    RowAnchor top() const { return top_; }

    LogSearch& search() { return search_; }
    // Marks the match at as the current one and scrolls it into view; the view stays there.
    void showMatch(std::optional<LogPosition> at);
    std::optional<LogPosition> currentMatch() const { return currentMatch_; }
    // Where a search goes from when no match is current: the top of the view.
    LogPosition searchStart() const { return {top_.line, rows().firstColumnOf(top_)}; }
    void searchChanged();

    // Lines with a row on screen, first and last; and where things are on the viewport.
    std::pair<std::uint64_t, std::uint64_t> visibleLines() const;
    QRect cellRect(LogPosition at) const;
    LogPosition positionAt(QPoint point, bool nearestGap = true) const;
    void scrollToLine(std::uint64_t line);

    LogActions& logActions() const { return *actions_; }
    // Puts copies on the clipboard; a large one is built off the window.
    LogCopier& copier() const { return *copier_; }

public slots:
    void copy();
    void selectAll();
    void followEnd();

signals:
    // The bytes of one typed character, in Windows-1251, or of a terminal key's sequence; the
    // view itself shows nothing of them.
    void bytesTyped(const QByteArray& bytes);
    // A key whose text has a character with no Windows-1251 byte: nothing was sent.
    void keyRefused(const QString& text);
    void logChanged();
    void selectionChanged();
    void scrolled();
    void fontSizeChanged(int points);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The bar counts lines, and every move it makes comes through scrollBarMoved; the viewport is
    // not drawn again for it here.
    void scrollContentsBy(int, int) override {}

private:
    LogRows rows() const { return LogRows(store_, columns_, shownColumns(), colours_); }
    void applyLineTimes();
    // Lays the lines out anew at the width the text has now, keeping the top row's first
    // character on screen.
    void relayout();
    LogGeometry onScreen() const { return {look_, lineTimes_, viewport()->size()}; }
    qsizetype viewRows() const { return onScreen().viewRows(); }
    void afterChange();
    // The whole viewport is drawn at the next frame.
    void repaintAll() { frames_.repaintAll(); }
    void setTop(RowAnchor top);
    void setTopRow(RowAnchor top);
    // Leaves follow mode where the view is, without moving it.
    void holdView();
    // Holds the view and, where at is off the screen, brings it a third of the way down, with the
    // lines before it for context.
    void bringIntoView(LogPosition at);
    void scrollByRows(qsizetype delta);
    void scrollBarMoved(int value);
    void updateScrollBar();
    void updateNewLinesButton();
    // The selection as copy gives it, to the clipboard or to the X selection.
    void copySelection(QClipboard::Mode mode);
    void tellAssistiveTechnology();
    void move(const LogMove& move);
    // The lines the selection is on; with none, the line of the last click; before any, the last
    // line with text.
    std::pair<std::uint64_t, std::uint64_t> linesAtCursor() const;
    void toggleMarks();
    // Selects the next (previous) marked line from the cursor's and scrolls it into view, as a
    // search shows its match.
    void goToMark(bool forward);

    LineStore store_;
    LogLook look_;
    LogSelection selection_;
    MarkedLines marked_;
    LogSearch search_;
    std::optional<LogPosition> currentMatch_;
    qsizetype columns_ = 80;
    RowAnchor top_;
    qsizetype topColumn_ =
        0; // the first character on the top row, kept across widths; -1: a date row
    bool following_ = true;
    std::uint64_t endIdWhenLeft_ = 0;
    std::uint64_t seenFirstId_ = 0;
    bool batching_ = false;
    LineTimes lineTimes_ = LineTimes::Hidden;
    bool hexChars_ = false;
    bool colours_ = true;
    bool terminalKeys_ = false;
    bool updatingScrollBar_ = false;
    LogMouse mouse_{*this};
    NewLinesButton* newLinesButton_ = nullptr;
    LogActions* actions_ = nullptr;
    LogCopier* copier_ = nullptr;
    LogFrames frames_;
};
