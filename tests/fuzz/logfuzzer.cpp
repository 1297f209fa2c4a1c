// libFuzzer target: the input is a script of operations on the log (text and hex blocks, clock
// steps, clear, lines); the formatter writing into the log model must give exactly the text the
// independent reference gives.
#include "terminal/logformatter.h"
#include "terminal/logmodel.h"
#include "tests/fuzz/logreference.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{
using namespace std::chrono_literals;

const QString kTime = QStringLiteral("12:00:00");
constexpr qsizetype kMaxBlock = 64;

// Reads the script; every read past the end gives zeros, so any input is a valid script.
class Script
{
public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool atEnd() const { return position_ >= size_; }
    std::uint8_t next() { return atEnd() ? 0 : data_[position_++]; }
    QByteArray take(qsizetype count)
    {
        const qsizetype available = qMin<qsizetype>(count, qsizetype(size_ - position_));
        QByteArray bytes(reinterpret_cast<const char*>(data_ + position_), available);
        position_ += std::size_t(available);
        return bytes;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A block as the worker hands one over: 1 to 64 bytes (an empty read is never shown).
QByteArray takeBlock(Script& script)
{
    QByteArray block = script.take(1 + script.next() % kMaxBlock);
    return block.isEmpty() ? QByteArray(1, '\0') : block;
}

struct Run {
    LogModel log;
    LogReference reference;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    std::optional<std::chrono::steady_clock::time_point> lastBlock;
    LogFormatter formatter{log, [this] { return now; }, [] { return kTime; }};
    int blocks = 0;

    void separateGap(QChar fill)
    {
        if (!lastBlock || now - *lastBlock > 200ms)
            reference.addLine(QString(16, fill) + kTime + QString(16, fill));
        lastBlock = now;
        ++blocks;
    }

    void showBlock(const QByteArray& block, bool asHex)
    {
        if (asHex)
            formatter.showAsHex(block);
        else
            formatter.showAsText(block);
        separateGap(asHex ? u'*' : u'_');
        if (asHex)
            reference.appendBlockAsHex(block);
        else
            reference.appendBlockAsText(block);
    }

    void step(Script& script)
    {
        const int operation = script.next() % 5;
        switch (operation) {
        case 0:
        case 1:
            showBlock(takeBlock(script), operation == 1);
            break;
        case 2:
            // Steps of 4 ms up to about 1 s, so gaps fall on both sides of 0.2 s and on it.
            now += script.next() * 4ms;
            break;
        case 3:
            log.clear();
            reference.clear();
            break;
        case 4: {
            const QString line = QString::fromLatin1(script.take(script.next() % 8));
            log.addLine(line);
            reference.addLine(line);
            break;
        }
        }
    }
};

[[noreturn]] void fail(const char* what, const QString& got, const QString& expected)
{
    std::fprintf(stderr, "%s\n got:      %s\n expected: %s\n", what,
                 got.toUtf8().toPercentEncoding(" ").constData(),
                 expected.toUtf8().toPercentEncoding(" ").constData());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Script script(data, size);
    Run run;
    while (!script.atEnd())
        run.step(script);
    if (run.log.text() != run.reference.text())
        fail("the log differs from the reference", run.log.text(), run.reference.text());
    if (run.log.scrollCount() != run.blocks)
        fail("not one scroll per block", QString::number(run.log.scrollCount()),
             QString::number(run.blocks));
    return 0;
}
