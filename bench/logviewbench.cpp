// What one 64-byte block costs the window: appended to the log view as the terminal does it,
// against the first log (a QPlainTextEdit) and against the whole-text rewrite that appending by
// rereading the log would be, with 1 k and with 1 M lines already shown; what a full log holds in
// memory and its longest frames at full USB speed, also with the time column shown.
#include "bench/plaintextlog.h"
#include "bench/widgetbenchmarks.h"
#include "log/logmodel.h"
#include "terminal/logformatter.h"
#include "window/log/logactions.h"
#include "window/log/logview.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <chrono>

namespace
{

// Feeds 64-byte blocks to a log widget and times what the widget does with them, once for LogView
// and once for PlainTextLog through the same templates. In the append and fill runs a
// LogFormatter, driven by a fake clock and a fixed time text, turns blocks into log operations
// between beginBatch() and endBatch(). The rewrite runs format into a LogModel instead and put the
// whole text back into a plain editor. Full-log runs search or copy a log preloaded without the
// formatter. registerAll() names the runs, and main() pairs those names to compare them.
enum class Form { Text, Hex };

constexpr QSize kViewSize(433, 320);
// 10,000 lines of 64 bytes make batches of 640,000 bytes, so a million lines go in as 100 batches.
constexpr int kPreloadChunk = 10'000;

// 62 printable characters and CR LF: one log line per block, as a chatty device sends them.
QByteArray lineBlock()
{
    QByteArray block;
    // i stops at 61, so the characters run from '!' to '^' without repeating. The line has
    // capitals but no lower-case letters, which matters to the searches below.
    for (int i = 0; i < 62; ++i)
        block += char('!' + i % 90);
    return block + "\r\n";
}

// A clock that moves 1 ms per block, so blocks follow each other without separators.
LogFormatter::Clock steppingClock()
{
    // The time lives behind a shared pointer so that copies of the clock advance one common time;
    // held by value, each copy would step on its own.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    return [now] { return *now += std::chrono::milliseconds(1); };
}

LogFormatter::TimeText fixedTime()
{
    return [](LineTime) { return QStringLiteral("12:00:00"); };
}

void show(LogFormatter& formatter, Form form, QByteArrayView block)
{
    if (form == Form::Hex)
        formatter.showAsHex(block);
    else
        formatter.showAsText(block);
}

// Uses bare LF, as toPlainText() returns it. The text ends with a break, so the editor shows one
// empty block after the last line.
QString preloadText(int lines)
{
    QString line = QString::fromLatin1(lineBlock());
    line.chop(2);
    line += u'\n';
    return line.repeated(lines);
}

template <typename Log> std::unique_ptr<Log> makeLog(int capLines)
{
    // The widget gets no parent, so the unique_ptr is its only owner.
    return std::make_unique<Log>(nullptr, capLines);
}

std::size_t lineCount(const PlainTextLog& log)
{
    // Counts blocks, so each 256-character piece of an unbroken line counts as a line, and so does
    // the empty block after a final break.
    return std::size_t(log.blockCount());
}

std::size_t lineCount(const LogView& log)
{
    return log.store().lineCount();
}

template <typename Log> void preload(Log& view, int lines)
{
    const QByteArray chunk = lineBlock().repeated(kPreloadChunk);
    for (int done = 0; done < lines; done += kPreloadChunk) {
        view.beginBatch();
        // The last batch is cut to what is left: for 100,010 lines, ten full chunks go in and then
        // 10 lines, 640 bytes.
        view.appendText(chunk.left(int(lineBlock().size()) * std::min(kPreloadChunk, lines - done)),
                        0);
        view.endBatch();
    }
}

template <typename Log> void applyBlock(benchmark::State& state, Form form, int lines)
{
    // The cap is at least the preload, so 1,000 lines get a cap of 100,000 and a million lines a
    // cap of a million. PlainTextLog trims only past 110 % of its cap: at four lines a block,
    // 20,000 hex blocks add 80,000 lines to the million and stay below that.
    const std::unique_ptr<Log> log = makeLog<Log>(std::max(lines, 100'000));
    Log& view = *log;
    view.resize(kViewSize);
    view.show();
    preload(view, lines);
    LogFormatter formatter(view, steppingClock(), fixedTime());
    const QByteArray block = lineBlock();
    // No events are processed in this loop, so paint events that an append posts are not part of
    // the time.
    for (auto _ : state) {
        view.beginBatch();
        show(formatter, form, block);
        view.endBatch();
    }
    state.SetItemsProcessed(state.iterations());
}

void rewriteWholeText(benchmark::State& state, Form form, int lines)
{
    QPlainTextEdit view;
    view.setReadOnly(true);
    view.resize(kViewSize);
    view.show();
    view.setPlainText(preloadText(lines));
    LogModel added;
    LogFormatter formatter(added, steppingClock(), fixedTime());
    const QByteArray block = lineBlock();
    for (auto _ : state) {
        // The model must hold only the newest block; left uncleared, the third pass would append
        // three lines, two of them already in the view.
        added.clear();
        show(formatter, form, block);
        QString whole = view.toPlainText();
        whole += added.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        view.setPlainText(whole);
        // setPlainText() puts the view back at the top, so following the end takes a scroll on
        // each pass.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    }
    state.SetItemsProcessed(state.iterations());
}

// field must include its colon. For "VmRSS:  204800 kB" the name is cut off, 204800 is taken and
// divided by 1024, giving 200. A missing file or field gives 0.
double statusMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// Fills a view with the terminal's scrollback to well past its cap, in batches of one frame at
// full USB speed (about 300 blocks), and reports the process's memory and the longest frame,
// which is where the oldest lines go. Run it alone for a clean peak.
void showTimes(LogView& view)
{
    view.logActions().lineTimes()->trigger();
}

// Lets fillToCap() compile for the log that has no time column.
void showTimes(PlainTextLog&) {}

template <typename Log>
void fillToCap(benchmark::State& state, Form form, QByteArray block, int capLines, int blocks,
               bool withTimes)
{
    // 300 blocks of 64 bytes are 19,200 bytes, which in 16 ms is 1.2 MB/s.
    constexpr int kBlocksPerFrame = 300;
    constexpr auto kFrame = std::chrono::milliseconds(16);
    for (auto _ : state) {
        const std::unique_ptr<Log> log = makeLog<Log>(capLines);
        Log& view = *log;
        int slowFrames = 0;
        view.resize(kViewSize);
        view.show();
        if (withTimes)
            showTimes(view);
        LogFormatter formatter(view, steppingClock(), fixedTime());
        std::chrono::steady_clock::duration longestFrame{};
        // Whole frames only, so the count rounds up: 130,000 blocks take 434 frames, which is
        // 130,200 blocks.
        for (int done = 0; done < blocks; done += kBlocksPerFrame) {
            const auto start = std::chrono::steady_clock::now();
            view.beginBatch();
            for (int i = 0; i < kBlocksPerFrame; ++i)
                show(formatter, form, block);
            view.endBatch();
            // repaint() draws at once, which puts painting inside the measured frame; update()
            // would wait for an event loop that does not run here.
            view.viewport()->repaint();
            const auto frame = std::chrono::steady_clock::now() - start;
            longestFrame = std::max(longestFrame, frame);
            slowFrames += frame > kFrame ? 1 : 0;
        }
        // The counters are read while the log is still alive, so the resident memory includes its
        // lines.
        state.counters["lines"] = double(lineCount(view));
        state.counters["frames_over_16ms"] = slowFrames;
        state.counters["longest_frame_ms"] =
            std::chrono::duration<double, std::milli>(longestFrame).count();
        state.counters["rss_MB"] = statusMegabytes("VmRSS:");
        state.counters["peak_rss_MB"] = statusMegabytes("VmHWM:");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * blocks);
}

enum class Whole { Find, Copy, CopyWithTimes };

// Finding a text in every line of a full log, counting every match; copying all of it, also with
// the time of every line in front.
void wholeLog(LogView& view, Whole what)
{
    // The same log comes back on every iteration, so the action is triggered only while the times
    // are hidden; a further trigger could change the column again.
    if (what == Whole::CopyWithTimes && view.lineTimes() == LineTimes::Hidden)
        view.logActions().lineTimes()->trigger();
    if (what != Whole::Find) {
        view.selectAll();
        view.copy();
        return;
    }
    LogSearch& search = view.search();
    search.setQuery(QStringLiteral("abc"), false);
    // scan() works in slices of about 4 ms and returns true when it is through. Running the slices
    // back to back times the whole search.
    while (!search.scan(view.store(), std::chrono::milliseconds(4))) {
    }
    benchmark::DoNotOptimize(search.count());
}

void wholeLog(PlainTextLog& view, Whole what)
{
    if (what != Whole::Find) {
        view.selectAll();
        view.copy();
        return;
    }
    int count = 0;
    // find() ignores case by default, so "abc" matches the "ABC" that each preloaded line holds
    // once. Each search starts behind the previous match, and a null cursor ends the loop.
    for (QTextCursor at = view.document()->find(QStringLiteral("abc")); !at.isNull();
         at = view.document()->find(QStringLiteral("abc"), at))
        ++count;
    benchmark::DoNotOptimize(count);
}

template <typename Log> void onFullLog(benchmark::State& state, Whole what, int capLines)
{
    const std::unique_ptr<Log> log = makeLog<Log>(capLines);
    log->resize(kViewSize);
    log->show();
    // Ten lines past the cap make sure the log is full. PlainTextLog keeps them, since it trims
    // only past 110 %.
    preload(*log, capLines + 10);
    for (auto _ : state)
        wholeLog(*log, what);
    state.counters["lines"] = double(lineCount(*log));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lineCount(*log)));
}

// prefix keeps the two logs' names apart; main() looks runs up by these names, so a change here
// needs the same change there.
template <typename Log>
void registerFor(const std::string& prefix, int capLines, int unbrokenBlocks)
{
    using benchmark::RegisterBenchmark;
    constexpr int kSmall = 1'000;
    constexpr int kLarge = 1'000'000;
    for (const Form form : {Form::Text, Form::Hex}) {
        const std::string name = (form == Form::Hex ? "hex" : "text");
        RegisterBenchmark((prefix + "apply/" + name + "/1k").c_str(), applyBlock<Log>, form, kSmall)
            ->Unit(benchmark::kMicrosecond);
        // A fixed count keeps the library from calling applyBlock() again and again to find one,
        // with a million lines preloaded each time.
        RegisterBenchmark((prefix + "apply/" + name + "/1M").c_str(), applyBlock<Log>, form, kLarge)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(20'000);
        // 30 % past the cap in lines: a hex block makes four.
        RegisterBenchmark((prefix + "fill_to_cap/" + name).c_str(), fillToCap<Log>, form,
                          lineBlock(), capLines, capLines * 13 / 10 / (form == Form::Hex ? 4 : 1),
                          false)
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    }
    for (const auto& [name, what] :
         {std::pair("find", Whole::Find), std::pair("copy", Whole::Copy)})
        RegisterBenchmark((prefix + "full/" + name).c_str(), onFullLog<Log>, what, capLines)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    // The block has no line break, so all blocks join into one line.
    RegisterBenchmark((prefix + "fill_to_cap/unbroken").c_str(), fillToCap<Log>, Form::Text,
                      QByteArray(64, 'x'), capLines, unbrokenBlocks, false)
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
}

void registerAll()
{
    using benchmark::RegisterBenchmark;
    // A line that never breaks fills the store's 64 MB, or the first log's cap in 256-character
    // pieces, and 30 % more.
    registerFor<LogView>("", int(LineStore::kDefaultMaxLines),
                         int(LineStore::kDefaultMaxBytes / 64 * 13 / 10));
    // Four 64-byte blocks fill a 256-character piece, so 100,000 * 4 * 13 / 10 = 520,000 blocks
    // make 130,000 pieces, past the 110,000 where trimming starts. The multiplication must come
    // first: 13 / 10 alone is 1 in integers.
    registerFor<PlainTextLog>("plaintext/", PlainTextLog::kDefaultScrollbackLines,
                              PlainTextLog::kDefaultScrollbackLines * 4 * 13 / 10);
    RegisterBenchmark("fill_to_cap/text_times", fillToCap<LogView>, Form::Text, lineBlock(),
                      int(LineStore::kDefaultMaxLines), int(LineStore::kDefaultMaxLines) * 13 / 10,
                      true)
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    RegisterBenchmark("full/copy_times", onFullLog<LogView>, Whole::CopyWithTimes,
                      int(LineStore::kDefaultMaxLines))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    for (const Form form : {Form::Text, Form::Hex}) {
        const std::string name = form == Form::Hex ? "hex" : "text";
        RegisterBenchmark(("rewrite/" + name + "/1k").c_str(), rewriteWholeText, form, 1'000)
            ->Unit(benchmark::kMicrosecond);
        // Each pass copies and lays in a million lines anew, so three passes are enough and the
        // unit is milliseconds.
        RegisterBenchmark(("rewrite/" + name + "/1M").c_str(), rewriteWholeText, form, 1'000'000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Each row holds a label, then the run to divide and the run to divide it by. The names must
    // match the registered ones exactly, prefix included.
    return runWidgetBenchmarks(
        argc, argv, registerAll,
        {
            {"text, 1k lines: rewrite / append", "rewrite/text/1k", "apply/text/1k"},
            {"text, 1M lines: rewrite / append", "rewrite/text/1M", "apply/text/1M"},
            {"hex, 1k lines: rewrite / append", "rewrite/hex/1k", "apply/hex/1k"},
            {"hex, 1M lines: rewrite / append", "rewrite/hex/1M", "apply/hex/1M"},
            {"append: 1M lines / 1k lines, text", "apply/text/1M", "apply/text/1k"},
            {"append: 1M lines / 1k lines, hex", "apply/hex/1M", "apply/hex/1k"},
            {"plaintext append: 1M lines / 1k lines, text", "plaintext/apply/text/1M",
             "plaintext/apply/text/1k"},
            {"plaintext append: 1M lines / 1k lines, hex", "plaintext/apply/hex/1M",
             "plaintext/apply/hex/1k"},
            {"append 1M lines, text: plaintext / store", "plaintext/apply/text/1M",
             "apply/text/1M"},
            {"append 1M lines, hex: plaintext / store", "plaintext/apply/hex/1M", "apply/hex/1M"},
            {"copy the full log: with times / without", "full/copy_times", "full/copy"},
            {"fill to the cap, text: with the time column / without", "fill_to_cap/text_times",
             "fill_to_cap/text"},
        });
}
