#include "terminal/statustexts.h"
#include "tests/e2e/builtprogram.h"
#include "tests/e2e/outgoingbytes.h"
#include "tests/e2e/programtest.h"
#include "window/send/sendpanel.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
using namespace programtest;
using namespace outgoingbytes;

// The terminal on an X display, and another X client on the same display that owns or reads
// the primary selection, so that the selection really crosses between programs.
class XSelectionTest : public ProgramTest
{
protected:
    void setUpPreloaded() override
    {
        if (!QGuiApplication::clipboard()->supportsSelection())
            GTEST_SKIP() << "no X display with a primary selection (QT_QPA_PLATFORM="
                         << qgetenv("QT_QPA_PLATFORM").toStdString()
                         << "): run under tests/e2e/ondisplay.sh, which needs Xvfb (Debian: xvfb)";
        ProgramTest::setUpPreloaded();
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        other_.closeWriteChannel();
        other_.waitForFinished();
    }

    // The other client takes the selection with text and holds it.
    bool otherSelects(const QString& text)
    {
        other_.start(QString::fromStdString(builtProgram(QUELLON_X_SELECTION)),
                     {QStringLiteral("set"), text});
        return QTest::qWaitFor([&] { return other_.readAll().startsWith("ready"); }, kWaitMs);
    }

    // What the other client reads from the selection.
    static QString otherReads()
    {
        QProcess reader;
        reader.start(QString::fromStdString(builtProgram(QUELLON_X_SELECTION)),
                     {QStringLiteral("get")});
        // Its request is answered by this process, which must take events meanwhile.
        const bool ended =
            QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, kWaitMs);
        EXPECT_TRUE(ended) << "the selection reader still runs after " << kWaitMs << " ms";
        std::fputs(reader.readAllStandardError().constData(), stderr);
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

    QProcess other_;
};

TEST_F(XSelectionTest, aMiddleClickSendsWhatAnotherProgramSelected)
{
    connectDevice();
    const QString selected = QStringLiteral("Ёж ls\n-l");
    ASSERT_TRUE(otherSelects(selected)) << "the other client did not start";
    // Each read of a selection another client owns is an X round trip through that client, which
    // Qt gives up after 5 s: on a loaded machine the first can come back empty.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->text(QClipboard::Selection) == selected; },
                                kWaitMs))
        << "this process does not read the other client's selection";
    QTest::mouseClick(logView()->viewport(), Qt::MiddleButton, {}, QPoint(20, 20));

    const std::string expected = "\xA8\xE6 ls\r-l";
    ASSERT_TRUE(waitForWire([&](const auto& events) { return bytesOut(events) == expected; }))
        << "on the wire: '" << bytesOut(device_.record().events()) << "'; the send strip says '"
        << window_->findChild<SendPanel*>(QStringLiteral("sendPanel"))->text().toStdString() << "'";
    EXPECT_TRUE(eachByteByTheKeyExchange(device_.record().events()));
}

TEST_F(XSelectionTest, aMouseSelectionInTheLogIsWhatAnotherProgramPastes)
{
    connectDevice();
    QApplication::clipboard()->setText(QStringLiteral("copied before"));
    device_.deliver("hello w\xF6rld\r\n");
    ASSERT_TRUE(waitForLog(QStringLiteral("hello")));
    const std::uint64_t line = logView()->store().lastId() - 1;
    const QPoint inWord = logView()->cellRect({line, 8}).center();
    // A double click as the mouse makes it: the second press selects the word, its release
    // hands the selection to X.
    QTest::mouseDClick(logView()->viewport(), Qt::LeftButton, {}, inWord);
    QTest::mouseRelease(logView()->viewport(), Qt::LeftButton, {}, inWord);

    ASSERT_EQ(logView()->selection().text(logView()->store()), QStringLiteral("wцrld"));
    EXPECT_EQ(otherReads(), QStringLiteral("wцrld"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied before"))
        << "only Копировать sets the clipboard";
}

// A drag over several lines gives the X selection the text Копировать gives the clipboard: with
// the time before each line it takes whole while the column is shown, without it while hidden.
TEST_F(XSelectionTest, aMouseSelectionIsWhatCopyGivesWithTheTimesShownOrHidden)
{
    connectDevice();
    device_.deliver("first line\r\nsecond line\r\nthird line\r\n");
    ASSERT_TRUE(waitForLog(QStringLiteral("third line")));
    LogView* log = logView();
    const std::uint64_t third = log->store().lastId() - 1;
    for (const bool shown : {true, false}) {
        if ((log->lineTimes() != LineTimes::Hidden) != shown)
            QTest::keyClick(log, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        // From the first line's start to the middle of the third.
        const QRect start = log->cellRect({third - 2, 0});
        QTest::mousePress(log->viewport(), Qt::LeftButton, {},
                          QPoint(start.left() + 1, start.center().y()));
        const QPoint end = log->cellRect({third, 5}).topLeft() + QPoint(1, 2);
        QTest::mouseMove(log->viewport(), end);
        QTest::mouseRelease(log->viewport(), Qt::LeftButton, {}, end);
        const QString selected = otherReads();
        QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QString copied = QApplication::clipboard()->text();
        const QString time = shown ? QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ") : QString();
        const QRegularExpression expected(u'^' + time + QStringLiteral("first line\\n") + time +
                                          QStringLiteral("second line\\n") + time +
                                          QStringLiteral("third$"));
        EXPECT_TRUE(expected.match(copied).hasMatch()) << copied.toStdString();
        EXPECT_EQ(selected.toStdString(), copied.toStdString())
            << (shown ? "with the times shown" : "with the times hidden");
    }
}

} // namespace
