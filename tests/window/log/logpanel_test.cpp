/*
 * Works a log panel the way a user does, through keys, the find bar, the save dialog and message
 * boxes, and reads the outcome from labels, signals and saved files. Child widgets are reached by
 * object name, so renaming one breaks these tests. Searches and saves may finish after the call
 * that starts them, so the tests poll while the event loop runs before they check a count or a
 * file. The last test leaves the panel out and calls saveLog() on a LineStore directly, where the
 * result comes back as a string.
 */
#include "window/log/findbar.h"
#include "window/log/logactions.h"
#include "window/log/logpanel.h"
#include "window/log/logsaver.h"
#include "window/log/logview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace
{

// Starts each test with 500 lines, of which those with i % 50 == 7 differ: 10 error lines, 7 to
// 457, and 490 lines that start with ok. The counts the tests expect rest on these numbers.
class LogPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel_.resize(400, 200);
        panel_.show();
        // Focus, visibility and field geometry are checked later, and they need the window on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel_));
        view().beginBatch();
        for (int i = 0; i < 500; ++i)
            view().addLine(i % 50 == 7 ? QStringLiteral("Ошибка %1").arg(i)
                                       : QStringLiteral("ok %1").arg(i),
                           0);
        view().endBatch();
    }

    LogView& view() { return *panel_.view(); }
    // What a save through the panel's dialog writes, saved as the user saves.
    QByteArray savedLog()
    {
        const QString path = saveFolder_.filePath(QStringLiteral("log.txt"));
        // Set up before the save starts, so the signal cannot be missed.
        QSignalSpy saved(&panel_, &LogPanel::saved);
        panel_.saveLogAs();
        auto* dialog = panel_.findChild<QFileDialog*>(QStringLiteral("saveDialog"));
        if (dialog == nullptr) {
            ADD_FAILURE() << "no save dialog";
            return {};
        }
        // Some tests call this twice with the same path, and a question about overwriting would
        // leave the save waiting.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(path);
        // accept() is virtual, so the file dialog's own version still runs through the base
        // pointer.
        static_cast<QDialog*>(dialog)->accept(); // the file dialog hides its accept()
        EXPECT_TRUE(QTest::qWaitFor([&] { return saved.count() > 0; }, 5000))
            << "the save did not end";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "nothing saved";
        return file.readAll();
    }
    QLineEdit* query() { return panel_.findChild<QLineEdit*>(QStringLiteral("findQuery")); }
    QString count() { return panel_.findChild<QLabel*>(QStringLiteral("findCount"))->text(); }
    QString currentLine()
    {
        // The end column lies far past the end of the lines used here and is cut to it. No current
        // match gives an empty string.
        const auto at = view().currentMatch();
        return at ? view().store().text({at->line, 0}, {at->line, 1 << 20}) : QString();
    }

    LogPanel panel_;
    // A new fixture, and so an empty folder, is made for each test; the folder is removed with it.
    QTemporaryDir saveFolder_;
};

TEST_F(LogPanelTest, FindsAsTypedStepsBothWaysAndGivesTheKeyboardBackOnEsc)
{
    view().setFocus();
    QTest::keyClick(&view(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(panel_.findBar()->isVisible());
    // Two inserts stand for typing on: the search has to settle on the whole word. Lower case
    // finds the capitalised lines, since case is ignored until the match case button is clicked.
    query()->insert(QStringLiteral("оши"));
    query()->insert(QStringLiteral("бка"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == QStringLiteral("1 из 10"); }, 5000))
        << count().toStdString();
    EXPECT_EQ(currentLine(), QStringLiteral("Ошибка 7"));
    EXPECT_FALSE(view().isFollowing()) << "a match shown holds the view";

    QTest::keyClick(query(), Qt::Key_Return);
    EXPECT_EQ(currentLine(), QStringLiteral("Ошибка 57"));
    QTest::keyClick(query(), Qt::Key_F3);
    EXPECT_EQ(count(), QStringLiteral("3 из 10"));
    QTest::keyClick(query(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(query(), Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(query(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(currentLine(), QStringLiteral("Ошибка 457"))
        << "back from the first wraps to the last";
    EXPECT_EQ(count(), QStringLiteral("10 из 10"));

    // The query is all lower case and the error lines start with a capital, so no match is left.
    panel_.findChild<QAbstractButton*>(QStringLiteral("findMatchCase"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == QStringLiteral("Нет совпадений"); }, 5000))
        << count().toStdString();

    QTest::keyClick(query(), Qt::Key_Escape);
    EXPECT_FALSE(panel_.findBar()->isVisible());
    EXPECT_TRUE(view().hasFocus());
    EXPECT_FALSE(view().search().isActive());
}

// Ctrl+F starts from what is selected; a query that matches nothing marks the field, and the
// field keeps its width whatever the count says.
TEST_F(LogPanelTest, FindTakesTheSelectionAndNoMatchMarksTheFieldInPlace)
{
    view().setFocus();
    view().logActions().selectAll()->trigger();
    // The whole log is selected, yet the query takes one line of it. "ok 0" then matches once, as
    // no other number starts with 0.
    QTest::keyClick(&view(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(panel_.findBar()->isVisible());
    EXPECT_EQ(query()->text(), QStringLiteral("ok 0")) << "not the first line of the selection";
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == QStringLiteral("1 из 1"); }, 5000))
        << count().toStdString();
    // Taken while there is a match, as the plain look that the later states are compared with.
    const QColor base = query()->palette().color(QPalette::Base);
    const QRect field = query()->geometry();

    // A Latin o: it is in the 490 ok lines, once in each, and not in the Cyrillic ones.
    query()->setText(QStringLiteral("o"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == QStringLiteral("1 из 490"); }, 5000))
        << count().toStdString();
    EXPECT_EQ(query()->geometry(), field);
    query()->setText(QStringLiteral("нет такого"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == QStringLiteral("Нет совпадений"); }, 5000))
        << count().toStdString();
    EXPECT_NE(query()->palette().color(QPalette::Base), base) << "no match is not marked";
    EXPECT_EQ(query()->geometry(), field);
    // Checked without waiting for a count: the plain colour has to be back by the time setText()
    // returns.
    query()->setText(QStringLiteral("ok"));
    EXPECT_EQ(query()->palette().color(QPalette::Base), base);
}

// A failed save says why in the words a record uses.
TEST_F(LogPanelTest, AFailedSaveSaysWhyInRussian)
{
    QTemporaryDir dir;
    panel_.saveLogAs();
    auto* dialog = panel_.findChild<QFileDialog*>(QStringLiteral("saveDialog"));
    ASSERT_NE(dialog, nullptr);
    // The folder "missing" is not created, so a save into it has to fail.
    dialog->selectFile(dir.filePath(QStringLiteral("missing/log.txt")));
    static_cast<QDialog*>(dialog)->accept(); // the file dialog hides its accept()
    // The predicate below assigns this while it polls, so it points at the box once the wait
    // succeeds.
    QMessageBox* failure = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (failure = panel_.findChild<QMessageBox*>(QStringLiteral("saveFailure"))); },
        5000));
    // Only the ending is compared: the reason stands on a line of its own after the rest of the
    // message.
    EXPECT_TRUE(failure->text().endsWith(QStringLiteral("\nпуть не найден")))
        << failure->text().toStdString();
    failure->close();
}

// With colours shown a save is the text as it reads, without the bytes of escape sequences; with
// them off it keeps every byte the log shows.
TEST_F(LogPanelTest, ASaveLeavesEscapeSequencesOutOnlyWhileColoursShow)
{
    // The fixture's 500 lines would otherwise be in the saved file too.
    view().clear();
    // The line end comes in as \r\n and is saved as \n in both cases; only the two colour
    // sequences differ.
    view().appendText("\x1B[0;32mI (1) ok\x1B[0m\r\n", 0);
    for (const bool colours : {true, false}) {
        SCOPED_TRACE(colours ? "colours shown" : "colours off");
        view().logActions().colours()->setChecked(colours);
        ASSERT_EQ(view().coloursShown(), colours);
        EXPECT_EQ(savedLog(),
                  colours ? QByteArray("I (1) ok\n") : QByteArray("\x1B[0;32mI (1) ok\x1B[0m\n"));
    }
}

// A save carries a hex row's characters after it while they are shown, as copy does; find looks
// in the rows' own text alone.
TEST_F(LogPanelTest, ASaveCarriesHexCharactersWhileShownAndFindLooksInTheRowsAlone)
{
    view().clear();
    view().addLines("4F 4B 0D 0A ", 0);
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "characters shown" : "characters hidden");
        view().logActions().hexChars()->setChecked(shown);
        // The row has 12 characters, so 37 spaces put the first bar at column 49. 4F and 4B show
        // as O and K, the two control bytes as dots.
        EXPECT_EQ(savedLog(), shown ? "4F 4B 0D 0A " + QByteArray(37, ' ') + "|OK..|\n"
                                    : QByteArray("4F 4B 0D 0A \n"));
    }
    QTest::keyClick(&view(), Qt::Key_F, Qt::ControlModifier);
    // The loop above ended with the characters shown, so OK is on the screen and still must not be
    // found, while 4B 0D, which is in the row itself, must be.
    for (const auto& [text, found] : {std::pair(u"OK", u"Нет совпадений"), {u"4B 0D", u"1 из 1"}}) {
        query()->setText(QString::fromUtf16(text));
        EXPECT_TRUE(QTest::qWaitFor([&] { return count() == QString::fromUtf16(found); }, 5000))
            << count().toStdString();
    }
}

// A save is of the log as it was when it began, while lines go on arriving; when the disk fills
// up half way (here the limit on a file's size), it says why and the old file stays.
TEST_F(LogPanelTest, ASaveWhileLinesStreamInIsTheLogAsItWasOrSaysWhyItFailed)
{
    view().beginBatch();
    for (int i = 0; i < 200'000; ++i)
        view().appendText("\xF1\xF2\xF0\xEE\xEA\xE0 " + QByteArray::number(i) + "\r\n", 0);
    view().endBatch();
    // Taken before either save. By the second save the log has the "later" lines as well, so a
    // file that save had replaced would no longer equal this text.
    const QString expected = view().text();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QSignalSpy saved(&panel_, &LogPanel::saved);
    QSignalSpy busy(&panel_, &LogPanel::busy);
    // Starts a save, then by turns adds a line and runs the event loop for a millisecond, until
    // done() holds or 10'000 lines have gone in. The result is done() asked once more, so a save
    // that does not end in that time gives false.
    const auto saveWhileStreaming = [&](const auto& done) {
        panel_.saveLogAs();
        auto* dialog = panel_.findChild<QFileDialog*>(QStringLiteral("saveDialog"));
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // the file dialog hides its accept()
        for (int i = 0; !done() && i < 10'000; ++i) {
            view().addLine(QStringLiteral("later %1").arg(i), 0);
            QTest::qWait(1);
        }
        return done();
    };
    ASSERT_TRUE(saveWhileStreaming([&] { return saved.count() == 1; }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), expected);
    // The same QFile is opened again at the end, and open() fails on one that is already open.
    file.close();
    ASSERT_FALSE(busy.isEmpty()) << "a large log shows how far the save is";
    EXPECT_TRUE(busy.last().at(0).toString().startsWith(QStringLiteral("Сохранение лога… ")));

    // Past the limit the kernel also sends SIGXFSZ, which would end the test program.
    struct sigaction ignore = {}, previousAction = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previousAction);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // Only the soft limit is lowered, so the process may raise it again. With the signal ignored,
    // a write past 100'000 bytes fails with an error that the save can report.
    limited.rlim_cur = 100'000;
    setrlimit(RLIMIT_FSIZE, &limited);
    QMessageBox* failure = nullptr;
    const bool failed = saveWhileStreaming(
        [&] { return (failure = panel_.findChild<QMessageBox*>(QStringLiteral("saveFailure"))); });
    // Put back before the assertion: a failed ASSERT leaves the test at once, and later tests
    // would inherit the limit. The limit goes first, so that no write can meet it with the
    // signal's previous action restored.
    setrlimit(RLIMIT_FSIZE, &previous);
    sigaction(SIGXFSZ, &previousAction, nullptr);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failure->text().endsWith(QStringLiteral("\nфайл слишком велик")))
        << failure->text().toStdString();
    failure->close();
    // Still the one from the first save: a failed save does not report itself as saved.
    EXPECT_EQ(saved.count(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), expected) << "the saved file stays as it was";
}

TEST_F(LogPanelTest, CountFollowsLinesThatArriveAndDrop)
{
    panel_.findBar()->open();
    QTest::keyClicks(query(), QStringLiteral("ok 49"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count().endsWith(QStringLiteral(" из 11")); }, 5000))
        << count().toStdString();
    view().addLine(QStringLiteral("ok 4999"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count().endsWith(QStringLiteral(" из 12")); }, 5000))
        << count().toStdString();
    view().clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == QStringLiteral("Нет совпадений"); }, 5000))
        << count().toStdString();
}

TEST(LogSaverTest, WritesTheLogAsUtf8WithLfAndSaysWhyItCannot)
{
    LineStore store;
    // Both \r\n and a lone \r end a line here, and the last byte is saved as U+FFFD, the
    // replacement character. That byte has no line end after it and stays open until the first
    // addLine() closes it.
    store.appendText("one\r\n\xC6\xE0\r\x98");
    for (int i = 0; i < 50'000; ++i)
        store.addLine(QStringLiteral("%1").arg(i));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    // An empty string means success; otherwise the string is the reason.
    EXPECT_EQ(saveLog(store, path), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_EQ(QString::fromUtf8(saved), store.text(store.start(), store.end()));
    EXPECT_TRUE(saved.startsWith("one\n\xD0\x96\xD0\xB0\n\xEF\xBF\xBD\n0\n1\n"));
    EXPECT_TRUE(saved.endsWith("\n49998\n49999")) << "a line after open text leaves the log open";

    // The reason is the one the panel's message box ends with, returned here without a box.
    EXPECT_EQ(saveLog(store, dir.filePath(QStringLiteral("missing/log.txt"))),
              QStringLiteral("путь не найден"));
}

} // namespace
