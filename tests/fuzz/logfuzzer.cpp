// libFuzzer target: the input is a script of operations on the log (text and hex blocks, clock
// steps, clear, lines). The formatter writes into the log model and into line stores with small
// caps and pieces; the model must give exactly the text the independent reference gives, and
// each store must keep exactly what its reference keeps, the times of its lines included.
#include "log/linestore.h"
#include "log/logmodel.h"
#include "terminal/logformatter.h"
#include "tests/fuzz/fuzzfailure.h"
#include "tests/fuzz/logreference.h"
#include "tests/fuzz/storecheck.h"
#include "tests/fuzz/storereference.h"

#include <QDateTime>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace
{
using namespace std::chrono_literals;

const QString kTime = QStringLiteral("12:00:00");
constexpr qsizetype kMaxBlock = 64;

// Caps and pieces small enough that a short script drops lines, ends chunks and splits lines.
struct StoreShape {
    std::size_t maxLines;
    std::size_t maxBytes;
    std::size_t maxPiece;
    std::size_t chunkSize;
};
constexpr StoreShape kShapes[] = {
    {6, 1000, 5, 8},  // the line cap drops; a chunk holds one piece and a bit
    {30, 40, 7, 16},  // the byte cap drops; pieces do not divide a chunk
    {12, 48, 16, 16}, // both caps; a full piece fills a chunk exactly
    {8, 6, 16, 32},   // a piece may outgrow the byte cap: the open line alone stays over it
};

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

// A block as the worker hands one over: 1 to 64 bytes (an empty read is never shown). The top
// bit of its length says whether the log's line editing is on from this block on.
QByteArray takeBlock(Script& script, bool* editing = nullptr)
{
    const std::uint8_t length = script.next();
    if (editing)
        *editing = length & 0x80;
    QByteArray block = script.take(1 + length % kMaxBlock);
    return block.isEmpty() ? QByteArray(1, '\0') : block;
}

// A store and what it must keep.
struct CheckedStore {
    explicit CheckedStore(const StoreShape& shape)
        : store(shape.maxLines, shape.maxBytes, shape.maxPiece, shape.chunkSize),
          reference(shape.maxLines, shape.maxBytes, shape.maxPiece)
    {
    }
    LineStore store;
    StoreReference reference;
};

// Every log operation goes to the model and to each store, as the window's view passes them on.
class Logs : public LogSink
{
public:
    Logs()
    {
        for (const StoreShape& shape : kShapes)
            stores.emplace_back(shape);
    }
    void addLine(const QString& line, LineTime time) override
    {
        model.addLine(line, time);
        for (CheckedStore& checked : stores)
            checked.store.addLine(line, time);
    }
    void appendText(const QByteArray& bytes, LineTime time) override
    {
        model.appendText(bytes, time);
        for (CheckedStore& checked : stores)
            checked.store.appendText(bytes, time);
    }
    void endLine() override
    {
        model.endLine();
        for (CheckedStore& checked : stores)
            checked.store.endLine();
    }
    void scrollToEnd() override { model.scrollToEnd(); }
    void clear() override
    {
        model.clear();
        for (CheckedStore& checked : stores)
            checked.store.clear();
    }
    void setLineEditing(bool on)
    {
        model.setLineEditing(on);
        for (CheckedStore& checked : stores)
            checked.store.setLineEditing(on);
    }

    LogModel model;
    std::deque<CheckedStore> stores;
};

struct Run {
    Logs logs;
    LogReference reference;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    std::optional<std::chrono::steady_clock::time_point> lastBlock;
    LogFormatter formatter{logs, [this] { return now; }, [](LineTime) { return kTime; },
                           [this] { return wallTime(); }};
    int blocks = 0;

    // The wall clock goes with the steady one, from two seconds before a local midnight, so that
    // most scripts see a new day.
    LineTime wallTime() const
    {
        static const LineTime start =
            QDateTime(QDate(2024, 3, 11), QTime(23, 59, 58)).toMSecsSinceEpoch();
        return start + std::chrono::duration_cast<std::chrono::milliseconds>(
                           now - std::chrono::steady_clock::time_point(std::chrono::hours(1)))
                           .count();
    }

    void expectLine(const QString& line)
    {
        reference.addLine(line);
        for (CheckedStore& checked : logs.stores)
            checked.reference.addLine(line, wallTime());
    }

    void separateGap(QChar fill)
    {
        if (!lastBlock || now - *lastBlock > 200ms) {
            const QString separator = QString(16, fill) + kTime + QString(16, fill);
            reference.addSeparator(separator);
            for (CheckedStore& checked : logs.stores)
                checked.reference.addSeparator(separator, wallTime());
        }
        lastBlock = now;
        ++blocks;
    }

    void setLineEditing(bool on)
    {
        logs.setLineEditing(on);
        reference.setLineEditing(on);
        for (CheckedStore& checked : logs.stores)
            checked.reference.setLineEditing(on);
    }

    void showBlock(const QByteArray& block, bool asHex)
    {
        if (asHex)
            formatter.showAsHex(block);
        else
            formatter.showAsText(block);
        separateGap(asHex ? u'*' : u'_');
        if (asHex) {
            for (const QString& row : hexRows(block))
                expectLine(row);
            return;
        }
        reference.appendBlockAsText(block);
        for (CheckedStore& checked : logs.stores)
            checked.reference.appendText(block, wallTime());
    }

    void step(Script& script)
    {
        const int operation = script.next() % 5;
        switch (operation) {
        case 0: {
            bool editing = false;
            const QByteArray block = takeBlock(script, &editing);
            setLineEditing(editing);
            showBlock(block, false);
            break;
        }
        case 1:
            showBlock(takeBlock(script), true);
            break;
        case 2:
            // Steps of 4 ms up to about 1 s, so gaps fall on both sides of 0.2 s and on it.
            now += script.next() * 4ms;
            break;
        case 3:
            logs.clear();
            reference.clear();
            for (CheckedStore& checked : logs.stores)
                checked.reference.clear();
            break;
        case 4: {
            const QString line = QString::fromLatin1(script.take(script.next() % 8));
            logs.addLine(line, wallTime());
            expectLine(line);
            break;
        }
        }
    }

    void checkStores(bool textAndRows) const
    {
        for (const CheckedStore& checked : logs.stores) {
            const std::vector<StoreReference::Piece> kept = checked.reference.kept();
            checkStorePieces(checked.store, kept);
            if (textAndRows)
                checkStoreTextAndRows(checked.store, kept);
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Script script(data, size);
    Run run;
    while (!script.atEnd()) {
        run.step(script);
        run.checkStores(false);
    }
    run.checkStores(true);
    if (run.logs.model.text() != run.reference.text())
        fuzzFailure("the log differs from the reference", run.logs.model.text(),
                    run.reference.text());
    if (run.logs.model.scrollCount() != run.blocks)
        fuzzFailure("not one scroll per block", QString::number(run.logs.model.scrollCount()),
                    QString::number(run.blocks));
    return 0;
}
