#include "tests/window/log/logviewtest.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>

namespace
{

// Records the rectangles the viewport is asked to paint.
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
    std::vector<QRect> rects;
};

LineTime evening(int line)
{
    // A line every 137 ms from 23:59:55, so that the stream crosses midnight and a date row shows.
    return QDateTime(QDate(2024, 3, 11), QTime(23, 59, 55)).toMSecsSinceEpoch() + line * 137;
}

// A view that follows a stream: what the screen holds after every frame, pixels moved up by
// earlier frames included, is compared with the viewport drawn whole.
class LogFramesTest : public LogViewTest
{
protected:
    void SetUp() override
    {
        LogViewTest::SetUp();
        view_.resize(420, 230);
        view_.viewport()->installEventFilter(&paints_);
    }

    QImage onScreen() const
    {
        const QWidget* port = view_.viewport();
        const QPoint at = port->mapTo(&view_, QPoint());
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            view_.winId(), at.x(), at.y(), port->width(), port->height());
        return shot.toImage().convertToFormat(QImage::Format_RGB32);
    }

    QImage drawnWhole() const
    {
        return view_.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Gives the view one batch of the stream; returns when it has been painted.
    void feed(int batch)
    {
        const std::size_t before = paints_.rects.size();
        view_.beginBatch();
        for (int line = 0; line < 1 + batch % 3; ++line) {
            const int n = 10 * batch + line;
            view_.appendText(QStringLiteral("\x1b[3%1mline %2\x1b[0m plain\tTAB\r\n")
                                 .arg(n % 8)
                                 .arg(n)
                                 .toLatin1(),
                             evening(n));
        }
        if (batch % 4 == 1)
            view_.appendText(QByteArray(130 + batch, char('a' + batch % 26)) + "\r\n",
                             evening(10 * batch + 5));
        if (batch % 5 == 2)
            view_.addLines("0000: 41 42 43  ABC\r\n0003: 44 45 46  DEF", evening(10 * batch + 6));
        // A line that grows over the next batches before it ends.
        view_.appendText(batch % 3 == 2 ? "done\r\n" : "part ", evening(10 * batch + 7));
        view_.endBatch();
        // Every frame draws down to the bottom of the viewport; the new-lines button alone does
        // not.
        const auto framePainted = [&] {
            return std::any_of(paints_.rects.begin() + qsizetype(before), paints_.rects.end(),
                               [&](QRect rect) { return rect.bottom() == bottom(); });
        };
        ASSERT_TRUE(QTest::qWaitFor(framePainted, 2000))
            << "batch " << batch << " was never painted";
        lastFrame_ = std::vector(paints_.rects.begin() + qsizetype(before), paints_.rects.end());
    }

    int bottom() const { return view_.viewport()->rect().bottom(); }

    bool lastFrameWasWhole() const
    {
        return std::find(lastFrame_.begin(), lastFrame_.end(), view_.viewport()->rect()) !=
               lastFrame_.end();
    }

    int partialPaints() const
    {
        return int(std::count_if(paints_.rects.begin(), paints_.rects.end(), [&](QRect rect) {
            return rect.height() < view_.viewport()->height() / 2;
        }));
    }

    PaintWatch paints_;
    std::vector<QRect> lastFrame_;
};

// Lines of colours, TABs, wrapped lines, hex rows and a last line that grows arrive while the view
// follows, with the time column shown and then hidden, a selection and a find on screen: every
// frame shows what drawing the whole viewport shows, and most frames draw only their new rows.
TEST_F(LogFramesTest, FramesThatMoveRowsUpShowWhatAWholeRepaintShows)
{
    QTest::keyClick(&view_, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(view_.lineTimes(), LineTimes::TimeOfDay);
    for (int batch = 0; batch < 90; ++batch) {
        if (batch == 30)
            QTest::keyClick(&view_, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        if (batch == 45)
            view_.setSelection({view_.store().lastId() - 3, 2}, {view_.store().lastId(), 0});
        if (batch == 60) {
            view_.search().setQuery(QStringLiteral("plain"), false);
            view_.searchChanged();
        }
        ASSERT_NO_FATAL_FAILURE(feed(batch));
        ASSERT_TRUE(view_.isFollowing());
        ASSERT_EQ(onScreen(), drawnWhole()) << "after batch " << batch;
    }
    EXPECT_GT(partialPaints(), 60) << "of " << paints_.rects.size() << " paints";
}

// Anything but rows at the bottom draws the viewport whole: a view scrolled away, a clear.
TEST_F(LogFramesTest, AViewAwayFromTheEndOrClearedIsDrawnWhole)
{
    for (int batch = 0; batch < 20; ++batch)
        ASSERT_NO_FATAL_FAILURE(feed(batch));
    QTest::keyClick(&view_, Qt::Key_PageUp);
    ASSERT_FALSE(view_.isFollowing());
    for (int batch = 20; batch < 24; ++batch)
        ASSERT_NO_FATAL_FAILURE(feed(batch));
    EXPECT_TRUE(lastFrameWasWhole());
    EXPECT_EQ(onScreen(), drawnWhole());

    view_.followEnd();
    view_.clear();
    ASSERT_NO_FATAL_FAILURE(feed(24));
    EXPECT_TRUE(lastFrameWasWhole());
    EXPECT_EQ(onScreen(), drawnWhole());
}

// Qt may paint the viewport on its own between a batch and its frame (an expose): the frame
// after it must not move those pixels again.
TEST_F(LogFramesTest, APaintBetweenABatchAndItsFrameIsNotMovedAgain)
{
    for (int batch = 0; batch < 10; ++batch)
        ASSERT_NO_FATAL_FAILURE(feed(batch));
    for (int batch = 10; batch < 14; ++batch) {
        view_.beginBatch();
        view_.appendText(QByteArray("exposed ") + QByteArray::number(batch) + "\r\n", 0);
        view_.endBatch();
        view_.viewport()->repaint();
        const std::size_t exposed = paints_.rects.size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints_.rects.size() > exposed; }, 2000))
            << "the frame after batch " << batch << " was never painted";
        ASSERT_EQ(onScreen(), drawnWhole()) << "after batch " << batch;
    }
}

// However often the view is moved, it is drawn once per refresh of the screen at most, and the
// last move is drawn.
TEST_F(LogFramesTest, MovesFasterThanTheScreenAreDrawnOncePerRefresh)
{
    for (int batch = 0; batch < 40; ++batch)
        ASSERT_NO_FATAL_FAILURE(feed(batch));
    const std::size_t before = paints_.rects.size();
    QElapsedTimer clock;
    clock.start();
    for (int move = 0; clock.elapsed() < 300; ++move) {
        view_.scrollToLine(view_.store().firstId() + move % 10);
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.elapsed();
    const std::size_t frames = paints_.rects.size() - before;
    const qreal hz = view_.screen()->refreshRate();
    EXPECT_LE(frames, std::size_t(qreal(elapsed) * hz / 1000) + 2) << "in " << elapsed << " ms";
    // However slow the machine, the moves were drawn at least once while they went on.
    EXPECT_GE(frames, 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen() == drawnWhole(); }, 2000));
}

} // namespace
