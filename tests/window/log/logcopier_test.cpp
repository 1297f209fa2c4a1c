/*
 * Checks how a selection gets to the clipboard. A small copy is there at once; a large one is
 * built apart from the window, and LogCopier's signals tell the tests which way was taken. The
 * large copy must stay as it was selected even when the log drops its lines meanwhile.
 * ClipboardText is also tested alone, with a promise standing for the unfinished build.
 */
#include "tests/window/log/logviewtest.h"
#include "window/log/clipboardtext.h"
#include "window/log/logactions.h"
#include "window/log/logcopier.h"

#include <QApplication>
#include <QClipboard>
#include <QPromise>
#include <chrono>
#include <thread>

namespace
{

class LogCopyTest : public LogViewTest
{
protected:
    // The base class gets the number of lines the log keeps, so the tests can push old lines out.
    LogCopyTest() : LogViewTest(kKept) {}

    static constexpr int kKept = 30'000;

    // The bytes are "строка " in Windows-1251, followed by the line's number.
    void addCyrillicLines(int from, int to)
    {
        view_.beginBatch();
        for (int i = from; i < to; ++i)
            view_.appendText("\xF1\xF2\xF0\xEE\xEA\xE0 " + QByteArray::number(i) + "\r\n", 0);
        view_.endBatch();
    }
};

// A copy too large to build at once is still the selection as it was when the lines it took are
// dropped before it is built, and a paste that asks at once gets it whole.
TEST_F(LogCopyTest, ALargeCopyIsTheSelectionAsItWasThoughItsLinesAreDropped)
{
    addCyrillicLines(0, kKept);
    view_.selectAll();
    // Taken before the copy, since the lines are gone from the store by the time the results are
    // compared.
    const QString expected = view_.shownText(view_.selection().begin(), view_.selection().end());
    ASSERT_TRUE(expected.startsWith(QStringLiteral("строка 1\n"))) << "the first line was dropped";
    QSignalSpy started(&view_.copier(), &LogCopier::buildStarted);
    QSignalSpy finished(&view_.copier(), &LogCopier::buildFinished);
    view_.logActions().copy()->trigger();
    EXPECT_EQ(started.count(), 1) << "this copy should be built off the window";
    EXPECT_TRUE(view_.copier().isBuilding());
    // Twice as many new lines as the log keeps, so no selected line is left; the assertion below
    // makes sure of it.
    addCyrillicLines(kKept, 3 * kKept);
    ASSERT_GT(view_.store().firstId(), view_.selection().end().line);

    // No events are processed before this, so the request itself has to wait for the text.
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10'000));
    EXPECT_FALSE(view_.copier().isBuilding());
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

TEST_F(LogCopyTest, AFewScreensAreCopiedAtOnce)
{
    addCyrillicLines(0, 200);
    // Spans 148 line ids and begins and ends inside a line, so the partial lines are checked too.
    view_.setSelection({view_.store().firstId() + 2, 3}, {view_.store().firstId() + 150, 2});
    QSignalSpy started(&view_.copier(), &LogCopier::buildStarted);
    view_.logActions().copy()->trigger();
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(QApplication::clipboard()->text(),
              view_.shownText(view_.selection().begin(), view_.selection().end()));
}

// Offscreen there is no X selection: a mouse selection, however large, builds nothing for one.
TEST_F(LogCopyTest, AMouseSelectionBuildsNothingWhereThereIsNoXSelection)
{
    ASSERT_FALSE(QApplication::clipboard()->supportsSelection());
    addCyrillicLines(0, kKept);
    QSignalSpy started(&view_.copier(), &LogCopier::buildStarted);
    // The first click sets the anchor at the oldest line; the Shift+click at the end extends the
    // selection from there over nearly the whole log.
    view_.scrollToLine(view_.store().firstId());
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    view_.followEnd();
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cellCentre({view_.store().lastId() - 1, 3}));
    ASSERT_GT(view_.selection().end().line - view_.selection().begin().line,
              LogCopier::kImmediateLines);
    EXPECT_EQ(started.count(), 0);
    view_.logActions().copy()->trigger();
    EXPECT_EQ(started.count(), 1) << "Копировать builds it";
}

// The clipboard holds the text once, as UTF-8; asked before the text is built, it waits for it.
TEST(ClipboardTextTest, AnswersARequestBeforeTheTextIsBuiltOnceItIs)
{
    QPromise<QByteArray> promise;
    // The future stays unfinished until the builder thread below finishes the promise.
    promise.start();
    const ClipboardText text(promise.future());
    // The formats must be known without the text: the builder has not started yet, so an answer
    // that waited for it would hang here.
    EXPECT_TRUE(text.hasText());
    EXPECT_TRUE(text.hasFormat(QStringLiteral("text/plain;charset=utf-8")));
    EXPECT_FALSE(text.hasHtml());
    std::thread builder([&promise] {
        // The delay lets the request below come first, so that it really waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        promise.addResult(QByteArray("\xD0\xB6\n"));
        promise.finish();
    });
    EXPECT_EQ(text.text(), QStringLiteral("ж\n"));
    builder.join();
    // Asked as data, the text comes as the UTF-8 bytes themselves; a format that is not offered
    // gives an empty array.
    EXPECT_EQ(text.data(QStringLiteral("text/plain")), QByteArray("\xD0\xB6\n"));
    EXPECT_EQ(text.data(QStringLiteral("text/html")), QByteArray());
}

} // namespace
