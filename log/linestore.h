#pragma once

#include "log/ansiparser.h"
#include "log/lineedits.h"
#include "log/linerecords.h"
#include "log/linetime.h"
#include "log/localtimes.h"
#include "log/logposition.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The log's text as lines of Windows-1251 bytes, one byte a character, without their breaks.
// Lines are numbered by ids that never repeat, so a position in the log survives appends and
// drops. Appending and dropping the oldest line are O(1): the bytes sit in a ring of fixed-size
// chunks, the lines' records in a ring of blocks (linerecords.h). The last line is open: what comes
// without a break continues it. A line longer than a piece goes on in further lines marked as
// continuing the one before; the text joins them without a break. Every line keeps the time its
// first byte (or, for an empty line, its break) arrived; the pieces of a long line keep the time of
// its first. Each line also keeps the colours its escape sequences leave at its start and its width
// in cells with TABs expanded and sequences hidden (linelayout.h), so wrapping needs no look at its
// bytes. A sequence that a piece's end cuts goes on in the next piece, which keeps where the reader
// stood, so the view, copy and find read it whole as the record does. A line added whole (a
// separator, say) starts and leaves the default colours, as does a clear.
class LineStore
{
public:
    static constexpr std::size_t kDefaultMaxLines = 1'000'000;
    static constexpr std::size_t kDefaultMaxBytes = 64u << 20;
    static constexpr std::size_t kDefaultMaxPiece = 64 * 1024;
    static constexpr std::size_t kDefaultChunkSize = 1u << 20;

    // A chunk is a power of two at least one piece long; small pieces, chunks and record blocks
    // let a test reach chunk and block ends and split lines in a few bytes.
    explicit LineStore(std::size_t maxLines = kDefaultMaxLines,
                       std::size_t maxBytes = kDefaultMaxBytes,
                       std::size_t maxPiece = kDefaultMaxPiece,
                       std::size_t chunkSize = kDefaultChunkSize,
                       std::size_t recordBlockSize = LineRecords::kDefaultBlockSize);

    // The log operations, with the log's line rules (logtext.h); time is when they arrived.
    void addLine(const QString& line, LineTime time = 0);
    // Rows of ASCII joined by CR LF, each as addLine puts it. Each is marked as a row of a hex
    // dump while it is a whole line that nothing else was added to.
    void addLines(QByteArrayView rows, LineTime time = 0);
    void appendText(QByteArrayView bytes, LineTime time = 0);
    // A break after the open line unless it is empty: what comes next starts a line.
    void endLine();
    void clear();
    // While on, received text edits the open line as a terminal does (lineedits.h): a cursor
    // moves in its last piece, what comes is written over what stands there, and an erase cuts
    // the piece. A continuing piece keeps its first byte, so that no piece is ever empty. Lines
    // added whole, and every break, put the cursor back at the end.
    void setLineEditing(bool on) { editing_ = on; }

    // Lines are firstId() up to endId() - 1; there is always at least one, the open last line.
    std::uint64_t firstId() const { return firstId_; }
    std::uint64_t endId() const { return firstId_ + records_.size(); }
    std::uint64_t lastId() const { return endId() - 1; }
    std::size_t lineCount() const { return records_.size(); }
    std::size_t byteCount() const { return bytes_; }
    std::size_t chunkSize() const { return std::size_t(1) << chunkShift_; }
    bool contains(std::uint64_t id) const { return id >= firstId_ && id < endId(); }

    QByteArrayView line(std::uint64_t id) const;
    // Whether line id goes on from the line before it with no break between them.
    bool continuesPrevious(std::uint64_t id) const;
    // When line id arrived. The open last line has no time until something arrives on it.
    LineTime time(std::uint64_t id) const { return records_[id - firstId_].time; }
    bool hasTime(std::uint64_t id) const { return id != lastId() || lastHasTime_; }
    // The time of the line before id, also when that line was dropped or cleared; none before
    // the first line ever kept.
    std::optional<LineTime> timeBefore(std::uint64_t id) const;
    // Whether line id arrived on another local day than the line before it.
    bool startsDay(std::uint64_t id) const { return records_[id - firstId_].lengthFlags & kNewDay; }
    // Whether line id holds a TAB, bytes of an escape sequence (an ESC, or the rest of a sequence
    // the piece before began); its colours at its start; the sequence reader as it stands at its
    // start: those colours and, where a piece starts inside a sequence, that sequence so far; its
    // width with TABs expanded and escape sequences hidden.
    bool hasTab(std::uint64_t id) const { return records_[id - firstId_].lengthFlags & kHasTab; }
    bool hasEscape(std::uint64_t id) const
    {
        return records_[id - firstId_].lengthFlags & kHasEscape;
    }
    AnsiAttrs startAttrs(std::uint64_t id) const;
    AnsiParser startParser(std::uint64_t id) const;
    // Whether line id is a row of a hex dump, as addLines marks them.
    bool isHexRow(std::uint64_t id) const { return records_[id - firstId_].lengthFlags & kHexRow; }
    qsizetype cells(std::uint64_t id) const { return records_[id - firstId_].cells; }

    // What goes before line id where the text takes the line from its start (a time, say), or
    // after it where the text takes it to its end.
    using LinePrefix = std::function<QString(std::uint64_t id)>;
    // The log's text from one place to another as it reads: decoded, lines joined by LF, each
    // line that starts within the range after its prefix, if one is given, and each that ends
    // within it before its suffix; without the bytes of escape sequences where withoutSequences.
    QString text(LogPosition from, LogPosition to, const LinePrefix& prefix = {},
                 bool withoutSequences = false, const LinePrefix& suffix = {}) const;
    // The same text as UTF-8, made from the bytes without a UTF-16 copy between.
    QByteArray utf8Text(LogPosition from, LogPosition to, const LinePrefix& prefix = {},
                        bool withoutSequences = false, const LinePrefix& suffix = {}) const;
    LogPosition start() const { return {firstId_, 0}; }
    LogPosition end() const { return {lastId(), line(lastId()).size()}; }

    // The lines from one place to another as they are now, for reading on another thread while
    // this store goes on: it shares the bytes and the records of all but the newest lines.
    // Give it back to this store's thread to end: the store reuses a chunk or block nothing else
    // holds.
    std::unique_ptr<const LineStore> snapshot(LogPosition from, LogPosition to) const;

private:
    // What the store keeps of each line besides its bytes; the flags go with the length.
    using Record = LineRecords::Record;
    static constexpr std::uint32_t kContinues = 1u << 31;
    static constexpr std::uint32_t kNewDay = 1u << 30;
    static constexpr std::uint32_t kHasTab = 1u << 29;
    static constexpr std::uint32_t kHasEscape = 1u << 28;
    static constexpr std::uint32_t kInSequence = 1u << 27; // starts inside a sequence
    static constexpr std::uint32_t kHexRow = 1u << 26;
    static constexpr std::uint32_t kLengthMask = kHexRow - 1;
    static std::size_t lengthOf(const Record& record) { return record.lengthFlags & kLengthMask; }

    // Text and breaks as they come, at the end.
    void write(QByteArrayView bytes, LineTime time);
    // Received text with its edits.
    void writeEdited(QByteArrayView bytes, LineTime time);
    void writeAtCursor(QByteArrayView bytes, LineTime time);
    void edit(const LineEdits::Edit& edit);
    // The held start of a sequence written out, and the cursor back at the end: before a line
    // is added whole.
    void endEditing(LineTime time);
    // The open piece's bytes from at on changed: overwritten by bytes, or cut at at.
    void overwriteLast(qsizetype at, QByteArrayView bytes);
    void cutLast(qsizetype at);
    // The open piece in a chunk that nothing else reads, so that its bytes may change.
    Record& ownLast();
    // The open piece's cells, flags and reader counted again to its end, from the last mark at or
    // before from: the bytes before from are as they were.
    void measureLastFrom(Record& last, std::size_t from);
    // Whether the open piece's count bytes from at are shown one cell each outside any sequence,
    // none a TAB or ESC: then plain bytes written over them change no width.
    bool plainAt(std::size_t at, std::size_t count) const;
    // Gives the open line its time when the first thing arrives on it.
    void stampLast(LineTime time);
    void appendToLast(QByteArrayView bytes);
    // Widens the open line by bytes just written to it.
    void measure(Record& last, QByteArrayView bytes);
    // Default colours from the open line's start on; it must be empty.
    void resetColours();
    void openLine(bool continues);
    void moveLastToNewChunk();
    void keepWithinCaps();
    void dropOldest();
    void keepSpare(std::shared_ptr<char[]>& chunk);
    // The bytes of lines first to last, summed over whichever is shorter: they or the rest.
    std::size_t bytesOf(std::uint64_t first, std::uint64_t last) const;
    std::uint64_t addressOf(const Record& record) const;
    char* at(std::uint64_t address);
    const char* at(std::uint64_t address) const;

    const std::size_t maxLines_;
    const std::size_t maxBytes_;
    const std::size_t maxPiece_;
    const unsigned chunkShift_;
    LineRecords records_;
    std::deque<std::shared_ptr<char[]>> chunks_;
    std::vector<std::shared_ptr<char[]>> spareChunks_;
    std::uint64_t firstChunk_ = 0; // the number of chunks_.front(), counted from address 0
    std::uint64_t writeAt_ = 0;    // the address the next byte goes to
    std::uint64_t firstId_ = 0;
    std::size_t bytes_ = 0;
    bool lastHasTime_ = false;
    std::optional<LineTime> timeBeforeFirst_;
    LocalTimes localTimes_;
    QDate lastDay_;           // of the last line given a time
    AnsiParser parser_;       // where the open line's bytes leave the sequences
    bool addingRows_ = false; // what is written now are addLines' rows
    bool editing_ = false;
    LineEdits edits_;
    qsizetype cursor_ = 0; // from the open line's end: before it, or where spaces will reach
    // Where the reader stood at every kMarkStride-th byte of the open piece, as the last count over
    // it found: an edit counts again from the nearest mark before it, not from the piece's start,
    // so that editing a long coloured line costs what it edits, not the whole line.
    struct MeasureMark {
        std::size_t offset;
        std::uint32_t cells;
        std::uint32_t flags; // kHasTab and kHasEscape so far
        AnsiParser parser;
    };
    static constexpr std::size_t kMarkStride = 256;
    std::vector<MeasureMark> marks_;
    // The reader at the start of each piece kept that starts inside a sequence, oldest first: few
    // lines are longer than a piece, fewer cut there.
    std::deque<std::pair<std::uint64_t, AnsiParser>> sequenceStarts_;
};
