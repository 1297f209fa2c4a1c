#include "log/linestore.h"
#include "log/logmodel.h"
#include "terminal/logformatter.h"
#include "terminal/timeofday.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

const QString kTextSeparator = u"________________12:00:00________________"_s;
const QString kHexSeparator = u"****************12:00:00****************"_s;

class LogFormatterTest : public testing::Test
{
protected:
    void advance(std::chrono::milliseconds step) { now_ += step; }
    int separatorCount() const { return int(log_.text().count(u"12:00:00"_s)); }

    LogModel log_;
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
    LogFormatter formatter_{log_, [this] { return now_; }, [](LineTime) { return u"12:00:00"_s; }};
};

TEST_F(LogFormatterTest, FirstTextBlockGetsASeparator)
{
    formatter_.showAsText("AB");
    EXPECT_EQ(log_.text(), kTextSeparator + u"\r\nAB"_s);
    EXPECT_EQ(log_.scrollCount(), 1);
}

TEST_F(LogFormatterTest, FirstHexBlockGetsASeparator)
{
    formatter_.showAsHex(QByteArrayView("\x00\x0A\xFF", 3));
    EXPECT_EQ(log_.text(), kHexSeparator + u"\r\n00 0A FF \r\n"_s);
    EXPECT_EQ(log_.scrollCount(), 1);
}

TEST_F(LogFormatterTest, TextBreaksBecomeLinesEndingInABreak)
{
    formatter_.showAsText("AB\rCD\nEF\r\n");
    EXPECT_EQ(log_.text(), kTextSeparator + u"\r\nAB\r\nCD\r\nEF\r\n"_s);
}

TEST_F(LogFormatterTest, HexRowsHoldSixteenBytesAndScrollOncePerBlock)
{
    QByteArray block;
    for (int byte = 0; byte < 17; ++byte)
        block += char(byte * 15);
    formatter_.showAsHex(block);
    EXPECT_EQ(log_.text(),
              kHexSeparator + u"\r\n00 0F 1E 2D 3C 4B 5A 69 78 87 96 A5 B4 C3 D2 E1 \r\nF0 \r\n"_s);
    EXPECT_EQ(log_.scrollCount(), 1);
}

TEST_F(LogFormatterTest, CrEndingABlockAndLfStartingTheNextGiveAnEmptyLine)
{
    formatter_.showAsText("A\r");
    advance(100ms);
    formatter_.showAsText("\nB");
    EXPECT_EQ(log_.text(), kTextSeparator + u"\r\nA\r\n\r\nB"_s);
}

TEST_F(LogFormatterTest, SeparatorAfterABreakIsFollowedByOne)
{
    formatter_.showAsText("AB\n");
    advance(300ms);
    formatter_.showAsHex("C");
    EXPECT_EQ(log_.text(), kTextSeparator + u"\r\nAB\r\n"_s + kHexSeparator + u"\r\n43 \r\n"_s);
}

TEST_F(LogFormatterTest, EveryBlockRestartsTheGapEvenWithoutASeparator)
{
    formatter_.showAsText("A");
    for (int i = 0; i < 3; ++i) {
        advance(150ms);
        formatter_.showAsText("B");
    }
    EXPECT_EQ(separatorCount(), 1);
}

TEST_F(LogFormatterTest, ClearKeepsTheLastBlockTime)
{
    formatter_.showAsText("AB");
    log_.clear();
    advance(100ms);
    formatter_.showAsText("CD");
    EXPECT_EQ(log_.text(), u"CD"_s);

    log_.clear();
    advance(201ms);
    formatter_.showAsText("EF");
    EXPECT_EQ(log_.text(), kTextSeparator + u"\r\nEF"_s);
}

// The log as the window keeps it: lines with the times they arrived.
class StoreLog : public LogSink
{
public:
    void addLine(const QString& line, LineTime time) override { store.addLine(line, time); }
    void appendText(const QByteArray& bytes, LineTime time) override
    {
        store.appendText(bytes, time);
    }
    void endLine() override { store.endLine(); }
    void scrollToEnd() override {}
    void clear() override { store.clear(); }

    LineStore store;
};

// Both logs at once: the model's exact text and the store the view reads.
class BothLogs : public LogSink
{
public:
    void addLine(const QString& line, LineTime time) override
    {
        model.addLine(line, time);
        store.addLine(line, time);
    }
    void appendText(const QByteArray& bytes, LineTime time) override
    {
        model.appendText(bytes, time);
        store.appendText(bytes, time);
    }
    void endLine() override
    {
        model.endLine();
        store.endLine();
    }
    void scrollToEnd() override {}
    void clear() override
    {
        model.clear();
        store.clear();
    }

    LogModel model;
    StoreLog store;
};

struct Step {
    enum Kind { Text, EditedText, Hex, Pause, Clear } kind;
    QByteArray bytes;
};

struct SeparatorCase {
    const char* name;
    std::vector<Step> steps;
    QString text; // with each separator as [T] (text) or [H] (hex)
};

void PrintTo(const SeparatorCase& value, std::ostream* out)
{
    *out << value.name;
}

class LogFormatterSeparator : public testing::TestWithParam<SeparatorCase>
{
};

// A separator stands on a line of its own and what follows starts the next line, whether or not
// the log ended with a break; the described rule let text continue the separator's line. The
// model and the store the view reads agree.
TEST_P(LogFormatterSeparator, StandsOnALineOfItsOwn)
{
    BothLogs log;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    LogFormatter formatter(
        log, [&] { return now; }, [](LineTime) { return u"12:00:00"_s; });
    for (const Step& step : GetParam().steps) {
        if (step.kind == Step::Text || step.kind == Step::EditedText)
            formatter.showAsText(step.bytes, step.kind == Step::EditedText);
        else if (step.kind == Step::Hex)
            formatter.showAsHex(step.bytes);
        else if (step.kind == Step::Pause)
            now += 500ms;
        else
            log.clear();
    }
    QString expected = GetParam().text;
    expected.replace(u"[T]"_s, kTextSeparator).replace(u"[H]"_s, kHexSeparator);
    EXPECT_EQ(log.model.text().toStdString(), expected.toStdString());
    const LineStore& store = log.store.store;
    EXPECT_EQ(store.text(store.start(), store.end()).toStdString(),
              expected.replace(u"\r\n"_s, u"\n"_s).toStdString());
}

Step text(const char* bytes)
{
    return {Step::Text, bytes};
}
// Text while the echo edits the open line (terminal keys).
Step edited(const char* bytes)
{
    return {Step::EditedText, bytes};
}
Step hex(const char* bytes)
{
    return {Step::Hex, bytes};
}
const Step kPause{Step::Pause, {}};
const Step kClear{Step::Clear, {}};

INSTANTIATE_TEST_SUITE_P(
    Cases, LogFormatterSeparator,
    testing::Values(
        SeparatorCase{
            "logEndsWithABreak", {text("ab\r\n"), kPause, text("cd")}, u"[T]\r\nab\r\n[T]\r\ncd"_s},
        SeparatorCase{"logEndsWithoutABreak",
                      {text("abc"), kPause, text("Reading 24\r\n")},
                      u"[T]\r\nabc\r\n[T]\r\nReading 24\r\n"_s},
        SeparatorCase{"pauseInsideALine",
                      {text("DONE PA"), kPause, text("SSED\r\n")},
                      u"[T]\r\nDONE PA\r\n[T]\r\nSSED\r\n"_s},
        SeparatorCase{
            "pauseAfterALoneCr", {text("ab\r"), kPause, text("cd")}, u"[T]\r\nab\r\n[T]\r\ncd"_s},
        SeparatorCase{
            "textThenHex", {text("ab"), kPause, hex("C")}, u"[T]\r\nab\r\n[H]\r\n43 \r\n"_s},
        SeparatorCase{"hexThenText", {hex("C"), kPause, text("d")}, u"[H]\r\n43 \r\n[T]\r\nd"_s},
        // Only separators changed: without a pause a hex row after text keeps the described
        // placement, a break before it and none after.
        SeparatorCase{"textThenHexWithoutAPause", {text("ab"), hex("C")}, u"[T]\r\nab\r\n43 "_s},
        // A cleared log is empty: the separator starts it, with no empty line before.
        SeparatorCase{"afterAClear", {text("ab"), kClear, kPause, text("cd")}, u"[T]\r\ncd"_s},
        // While the echo edits the line, a pause inside it leaves it whole; between lines the
        // separator stands as before.
        SeparatorCase{"editedLineKeepsItsPauses",
                      {edited("cat lgo"), kPause, edited("\b\bog"), kPause, edited("\r\n"), kPause,
                       edited("$ ")},
                      u"[T]\r\ncat lgo\b\bog\r\n[T]\r\n$ "_s},
        SeparatorCase{"editedLineAfterALoneCr",
                      {edited("ab\r"), kPause, edited("cd")},
                      u"[T]\r\nab\r\n[T]\r\ncd"_s},
        SeparatorCase{
            "editedLineAfterHex", {hex("C"), kPause, edited("d")}, u"[H]\r\n43 \r\n[T]\r\nd"_s}),
    [](const auto& info) { return std::string(info.param.name); });

struct GapCase {
    std::chrono::milliseconds gap;
    bool firstAsHex;
    bool secondAsHex;
    bool separated;
};

// Names the case in test lists and failures, instead of a dump of its bytes.
void PrintTo(const GapCase& gapCase, std::ostream* out)
{
    *out << gapCase.gap.count() << " ms " << (gapCase.firstAsHex ? "hex" : "text") << " then "
         << (gapCase.secondAsHex ? "hex" : "text");
}

class LogFormatterGap : public LogFormatterTest, public testing::WithParamInterface<GapCase>
{
protected:
    void show(bool asHex, QByteArrayView block)
    {
        asHex ? formatter_.showAsHex(block) : formatter_.showAsText(block);
    }
};

// Both forms share one last block time, and only a gap of more than 0.2 s separates.
TEST_P(LogFormatterGap, SeparatesOnlyAfterMoreThanTheThreshold)
{
    const GapCase& c = GetParam();
    show(c.firstAsHex, "A");
    advance(c.gap);
    show(c.secondAsHex, "B");
    EXPECT_EQ(separatorCount(), c.separated ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, LogFormatterGap,
    testing::Values(GapCase{0ms, false, false, false}, GapCase{100ms, false, false, false},
                    GapCase{199ms, false, false, false}, GapCase{200ms, false, false, false},
                    GapCase{201ms, false, false, true}, GapCase{199ms, true, false, false},
                    GapCase{199ms, false, true, false}, GapCase{199ms, true, true, false},
                    GapCase{201ms, true, false, true}, GapCase{201ms, false, true, true},
                    GapCase{201ms, true, true, true}),
    [](const testing::TestParamInfo<GapCase>& info) {
        const auto form = [](bool asHex) { return std::string(asHex ? "Hex" : "Text"); };
        return form(info.param.firstAsHex) + std::to_string(info.param.gap.count()) + "ms" +
               form(info.param.secondAsHex);
    });

// A formatter writing into a line store, with a steady and a wall clock the test moves.
class LogFormatterTimes : public testing::Test
{
protected:
    StoreLog log;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    LineTime wall = 1'000;
    int wallReads = 0;
    LogFormatter formatter{log, [this] { return now; }, [](LineTime) { return u"12:00:00"_s; },
                           [this] {
                               ++wallReads;
                               return wall;
                           }};
};

// A line takes the time of the block its first byte came in, a separator and every hex row the
// time of their own block.
TEST_F(LogFormatterTimes, EveryLineHasTheTimeOfTheBlockItStartedIn)
{
    const auto at = [&](std::chrono::milliseconds step, LineTime time) {
        now += step;
        wall = time;
    };
    formatter.showAsText("ab");
    at(100ms, 1'100);
    formatter.showAsText("c\r\nd");
    at(50ms, 1'150);
    formatter.showAsText("\r\n");
    at(250ms, 1'400);
    formatter.showAsHex(QByteArray(17, 'x'));
    at(100ms, 1'500);
    formatter.showAsText("e");
    EXPECT_EQ(wallReads, 5);

    const std::vector<std::pair<QString, LineTime>> expected{
        {u"________________12:00:00________________"_s, 1'000},
        {u"abc"_s, 1'000},
        {u"d"_s, 1'100},
        {u"****************12:00:00****************"_s, 1'400},
        {QString::fromLatin1(QByteArray(16, 'x').toHex(' ').toUpper()) + u' ', 1'400},
        {u"78 "_s, 1'400},
        {u"e"_s, 1'500}};
    ASSERT_EQ(log.store.lineCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::uint64_t id = log.store.firstId() + i;
        EXPECT_EQ(QString::fromLatin1(log.store.line(id)), expected[i].first) << i;
        EXPECT_EQ(log.store.time(id), expected[i].second) << i;
    }
}

// A pause inside a line: the line is closed, the separator stands alone, and the rest of the
// line starts the next one with the time of its own block.
TEST_F(LogFormatterTimes, TheRestOfALineAfterASeparatorKeepsTheTimeOfItsBlock)
{
    formatter.showAsText("DONE PA");
    now += 500ms;
    wall = 1'500;
    formatter.showAsText("SSED\r\n");
    const std::vector<std::pair<QString, LineTime>> expected{{kTextSeparator, 1'000},
                                                             {u"DONE PA"_s, 1'000},
                                                             {kTextSeparator, 1'500},
                                                             {u"SSED"_s, 1'500}};
    ASSERT_EQ(log.store.lineCount(), expected.size() + 1) << "and the open line after the break";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::uint64_t id = log.store.firstId() + i;
        EXPECT_EQ(QString::fromLatin1(log.store.line(id)), expected[i].first) << i;
        EXPECT_EQ(log.store.time(id), expected[i].second) << i;
    }
    EXPECT_FALSE(log.store.hasTime(log.store.lastId()));
}

// Blocks that follow closely take their wall time from the steady clock; the wall clock is read
// once per stretch, so a change of the system's time shows within one.
TEST_F(LogFormatterTimes, TheWallClockIsReadOncePerStretchAndItsStepsShowWithinOne)
{
    constexpr int kBlocks = 100;
    constexpr int kStepAt = 50;
    constexpr LineTime kStep = 3'600'000;
    std::vector<LineTime> expected;
    for (int i = 0; i < kBlocks; ++i) {
        formatter.showAsText("x\r\n");
        expected.push_back(wall);
        now += 1ms;
        wall += i + 1 == kStepAt ? kStep + 1 : 1;
    }
    EXPECT_LE(wallReads, kBlocks / 10);
    // Line 0 is the first block's separator.
    const std::uint64_t first = log.store.firstId() + 1;
    const int stretch = int(LogFormatter::kWallClockStretch.count());
    for (int i = 0; i < kBlocks; ++i) {
        const LineTime time = log.store.time(first + std::uint64_t(i));
        if (i < kStepAt || i >= kStepAt + stretch)
            EXPECT_EQ(time, expected[std::size_t(i)]) << i;
        else
            EXPECT_TRUE(time == expected[std::size_t(i)] ||
                        time == expected[std::size_t(i)] - kStep)
                << i;
    }
}

TEST(LogFormatterDefaults, SeparatorShowsTheTimeOfDayInTheSystemLocale)
{
    LogModel log;
    LogFormatter formatter(log);
    const QString before = longTimeText(QTime::currentTime(), QLocale::system());
    formatter.showAsText("A");
    const QString after = longTimeText(QTime::currentTime(), QLocale::system());

    const QString fill(16, u'_');
    const QString text = log.text();
    EXPECT_TRUE(text == fill + before + fill + u"\r\nA"_s ||
                text == fill + after + fill + u"\r\nA"_s)
        << text.toStdString();
}

} // namespace
