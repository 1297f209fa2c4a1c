#include "log/linestore.h"

#include "log/linelayout.h"
#include "log/logtext.h"
#include "log/storetext.h"
#include "log/windows1251.h"

#include <algorithm>
#include <bit>
#include <cstring>

LineStore::LineStore(std::size_t maxLines, std::size_t maxBytes, std::size_t maxPiece,
                     std::size_t chunkSize, std::size_t recordBlockSize)
    : maxLines_(std::max<std::size_t>(maxLines, 2)), maxBytes_(std::max<std::size_t>(maxBytes, 1)),
      maxPiece_(std::clamp<std::size_t>(maxPiece, 1, kLengthMask)),
      chunkShift_(unsigned(std::bit_width(std::bit_ceil(std::max(chunkSize, maxPiece_))) - 1)),
      records_(recordBlockSize)
{
    clear();
}

namespace
{
std::uint16_t packed(AnsiAttrs attrs)
{
    return std::uint16_t(attrs.foreground | attrs.background << 5 | (attrs.bold ? 1 << 10 : 0));
}
} // namespace

void LineStore::addLine(const QString& line, LineTime time)
{
    endEditing(time);
    // A continuing line is never empty, so an empty last line means the log ends with a break.
    const bool atLineStart = lengthOf(records_.back()) == 0;
    // The line's own break goes first, so that the line itself starts in the default colours.
    if (!atLineStart)
        write("\r\n", time);
    resetColours();
    write(windows1251Bytes(atLineStart ? lineText(line, true) : line), time);
}

void LineStore::resetColours()
{
    parser_ = AnsiParser();
    records_.back().attrs = 0;
}

AnsiAttrs LineStore::startAttrs(std::uint64_t id) const
{
    const std::uint16_t attrs = records_[id - firstId_].attrs;
    return {std::uint8_t(attrs & 31), std::uint8_t(attrs >> 5 & 31), bool(attrs >> 10 & 1)};
}

AnsiParser LineStore::startParser(std::uint64_t id) const
{
    if (!(records_[id - firstId_].lengthFlags & kInSequence))
        return AnsiParser(startAttrs(id));
    const auto found = std::lower_bound(sequenceStarts_.begin(), sequenceStarts_.end(), id,
                                        [](const std::pair<std::uint64_t, AnsiParser>& start,
                                           std::uint64_t at) { return start.first < at; });
    Q_ASSERT(found != sequenceStarts_.end() && found->first == id);
    return found->second;
}

// As addLine row by row: each row after a break, or before one while the log ends with one.
void LineStore::addLines(QByteArrayView rows, LineTime time)
{
    endEditing(time);
    const bool atLineStart = lengthOf(records_.back()) == 0;
    if (!atLineStart)
        write("\r\n", time);
    resetColours();
    addingRows_ = true;
    write(rows, time);
    addingRows_ = false;
    if (atLineStart)
        write("\r\n", time);
}

void LineStore::endLine()
{
    endEditing(lastHasTime_ ? records_.back().time : 0);
    // A line with a byte on it has its time already: the break needs none.
    if (lengthOf(records_.back()) != 0)
        write("\r\n", records_.back().time);
}

void LineStore::appendText(QByteArrayView bytes, LineTime time)
{
    if (editing_) {
        writeEdited(bytes, time);
        return;
    }
    endEditing(time);
    write(bytes, time);
}

void LineStore::write(QByteArrayView bytes, LineTime time)
{
    forEachLogPiece(
        bytes,
        [this, time](QByteArrayView run) {
            stampLast(time);
            appendToLast(run);
        },
        [this, time] {
            stampLast(time);
            openLine(false);
        });
}

void LineStore::stampLast(LineTime time)
{
    if (lastHasTime_)
        return;
    lastHasTime_ = true;
    Record& last = records_.back();
    last.time = time;
    const QDate day = localTimes_.date(time);
    if (lastDay_.isValid() && day != lastDay_)
        last.lengthFlags |= kNewDay;
    lastDay_ = day;
}

void LineStore::clear()
{
    // The next line's time since the one before still counts from the last line that came.
    if (lastHasTime_)
        timeBeforeFirst_ = records_.back().time;
    else if (records_.size() > 1)
        timeBeforeFirst_ = records_[records_.size() - 2].time;
    firstId_ += records_.size();
    records_.clear();
    for (auto& chunk : chunks_)
        keepSpare(chunk);
    chunks_.clear();
    firstChunk_ = 0;
    writeAt_ = 0;
    bytes_ = 0;
    parser_ = AnsiParser();
    sequenceStarts_.clear();
    edits_ = LineEdits();
    openLine(false);
}

QByteArrayView LineStore::line(std::uint64_t id) const
{
    const Record& record = records_[id - firstId_];
    const std::size_t length = lengthOf(record);
    // An empty line may sit at the start of a chunk not yet made.
    return length == 0 ? QByteArrayView() : QByteArrayView(at(addressOf(record)), length);
}

bool LineStore::continuesPrevious(std::uint64_t id) const
{
    return records_[id - firstId_].lengthFlags & kContinues;
}

std::optional<LineTime> LineStore::timeBefore(std::uint64_t id) const
{
    return id > firstId_ ? std::optional(time(id - 1)) : timeBeforeFirst_;
}

QString LineStore::text(LogPosition from, LogPosition to, const LinePrefix& prefix,
                        bool withoutSequences, const LinePrefix& suffix) const
{
    return StoreText(*this, from, to, prefix, withoutSequences, suffix).utf16();
}

QByteArray LineStore::utf8Text(LogPosition from, LogPosition to, const LinePrefix& prefix,
                               bool withoutSequences, const LinePrefix& suffix) const
{
    return StoreText(*this, from, to, prefix, withoutSequences, suffix).utf8();
}

void LineStore::appendToLast(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        Record* last = &records_.back();
        std::size_t length = lengthOf(*last);
        if (length == maxPiece_) {
            openLine(true);
            last = &records_.back();
            length = 0;
        }
        const std::size_t take = std::min<std::size_t>(bytes.size(), maxPiece_ - length);
        if (writeAt_ + take > (firstChunk_ + chunks_.size()) << chunkShift_) {
            moveLastToNewChunk();
            last = &records_.back();
        }
        std::memcpy(at(writeAt_), bytes.data(), take);
        writeAt_ += take;
        last->lengthFlags += std::uint32_t(take);
        // A row stays one while it is all its line holds.
        const bool row = addingRows_ && !(last->lengthFlags & kContinues);
        last->lengthFlags = row ? last->lengthFlags | kHexRow : last->lengthFlags & ~kHexRow;
        measure(*last, bytes.first(qsizetype(take)));
        bytes_ += take;
        bytes = bytes.sliced(qsizetype(take));
        keepWithinCaps();
    }
}

void LineStore::measure(Record& last, QByteArrayView bytes)
{
    // Plain text, the common case, is only looked through for the two bytes.
    const bool escape = bytes.contains(char(AnsiParser::kEscape));
    const bool tab = bytes.contains('\t');
    if (!escape && !tab && !parser_.inSequence()) {
        last.cells += std::uint32_t(bytes.size());
        return;
    }
    last.lengthFlags |= (escape ? kHasEscape : 0) | (tab ? kHasTab : 0);
    qsizetype cells = last.cells;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at != end) {
        // Outside a sequence, the bytes up to the next ESC or TAB are one cell each.
        if (!parser_.inSequence()) {
            const char* const special = std::find_if(at, end, [](char byte) {
                return byte == char(AnsiParser::kEscape) || byte == '\t';
            });
            cells += special - at;
            at = special;
            if (at == end)
                break;
        }
        const char byte = *at++;
        if (parser_.feed(static_cast<unsigned char>(byte)))
            cells = byte == '\t' ? LineLayout::nextTabStop(cells) : cells + 1;
    }
    last.cells = std::uint32_t(cells);
}

void LineStore::openLine(bool continues)
{
    // A piece of a long line has that line's time; any other line gets its own when it starts.
    // A sequence left open at a line's end is dropped, one at a piece's end goes on; the colours
    // go on either way.
    const LineTime time = continues ? records_.back().time : 0;
    std::uint32_t flags = continues ? kContinues : 0u;
    if (!continues) {
        parser_.endLine();
    } else {
        // A row cut into pieces is no longer a whole line of its own.
        records_.back().lengthFlags &= ~kHexRow;
        if (parser_.inSequence()) {
            sequenceStarts_.emplace_back(endId(), parser_);
            flags |= kInSequence | kHasEscape;
        }
    }
    records_.push_back({std::uint32_t(writeAt_), flags, time, 0, packed(parser_.attrs())});
    lastHasTime_ = continues;
    cursor_ = 0;
    marks_.clear();
    keepWithinCaps();
}

// Both caps on every change: a piece longer than the byte cap stays while it is the open line,
// and goes as soon as a line opens after it.
void LineStore::keepWithinCaps()
{
    while (records_.size() > 1 && (records_.size() > maxLines_ || bytes_ > maxBytes_))
        dropOldest();
}

// A line never spans two chunks: the open line moves, whole, to the start of a fresh one. It is
// at most a piece long, so a chunk wastes at most that much.
void LineStore::moveLastToNewChunk()
{
    if (spareChunks_.empty())
        spareChunks_.push_back(std::make_shared<char[]>(chunkSize()));
    const bool firstChunk = chunks_.empty();
    chunks_.push_back(std::move(spareChunks_.back()));
    spareChunks_.pop_back();
    if (firstChunk)
        firstChunk_ = writeAt_ >> chunkShift_;
    const std::uint64_t fresh = (firstChunk_ + chunks_.size() - 1) << chunkShift_;
    Record& last = records_.back();
    const std::size_t length = lengthOf(last);
    if (length > 0)
        std::memcpy(at(fresh), at(addressOf(last)), length);
    last.start = std::uint32_t(fresh);
    writeAt_ = fresh + length;
}

void LineStore::dropOldest()
{
    bytes_ -= lengthOf(records_.front());
    timeBeforeFirst_ = records_.front().time;
    records_.pop_front();
    ++firstId_;
    while (!sequenceStarts_.empty() && sequenceStarts_.front().first < firstId_)
        sequenceStarts_.pop_front();
    // Chunks that no line reaches into any more are kept for reuse: one spare is enough.
    const std::uint64_t firstUsed = addressOf(records_.front()) >> chunkShift_;
    while (chunks_.size() > 1 && firstChunk_ < firstUsed) {
        keepSpare(chunks_.front());
        chunks_.pop_front();
        ++firstChunk_;
    }
}

// One spare is enough; a chunk a snapshot still reads goes when the snapshot does.
void LineStore::keepSpare(std::shared_ptr<char[]>& chunk)
{
    if (spareChunks_.empty() && chunk.use_count() == 1)
        spareChunks_.push_back(std::move(chunk));
}

std::unique_ptr<const LineStore> LineStore::snapshot(LogPosition from, LogPosition to) const
{
    from = std::clamp(from, start(), end());
    to = std::clamp(to, from, end());
    auto copy = std::make_unique<LineStore>(maxLines_, maxBytes_, maxPiece_, chunkSize(),
                                            records_.blockSize());
    copy->records_ = records_.snapshot(from.line - firstId_, to.line - from.line + 1);
    copy->firstId_ = from.line;
    copy->timeBeforeFirst_ = timeBefore(from.line);
    copy->lastHasTime_ = hasTime(to.line);
    const Record& last = records_[to.line - firstId_];
    copy->writeAt_ = addressOf(last) + lengthOf(last);
    // The chunks from the first line's on; an empty line may name one not yet made.
    if (!chunks_.empty()) {
        copy->firstChunk_ = std::min(addressOf(records_[from.line - firstId_]) >> chunkShift_,
                                     firstChunk_ + chunks_.size() - 1);
        copy->chunks_.assign(chunks_.begin() + std::ptrdiff_t(copy->firstChunk_ - firstChunk_),
                             chunks_.end());
    }
    copy->bytes_ = bytesOf(from.line, to.line);
    for (const auto& start : sequenceStarts_) {
        if (start.first >= from.line && start.first <= to.line)
            copy->sequenceStarts_.push_back(start);
    }
    return copy;
}

std::size_t LineStore::bytesOf(std::uint64_t first, std::uint64_t last) const
{
    const auto sum = [this](std::uint64_t from, std::uint64_t end) {
        std::size_t bytes = 0;
        for (std::uint64_t id = from; id < end; ++id)
            bytes += lengthOf(records_[id - firstId_]);
        return bytes;
    };
    if (last + 1 - first <= lineCount() / 2)
        return sum(first, last + 1);
    return bytes_ - sum(firstId_, first) - sum(last + 1, endId());
}

std::uint64_t LineStore::addressOf(const Record& record) const
{
    // The bytes kept span far less than 4 GB, so the low 32 bits place an address after the
    // first chunk's start.
    const std::uint64_t base = firstChunk_ << chunkShift_;
    return base + std::uint32_t(record.start - std::uint32_t(base));
}

char* LineStore::at(std::uint64_t address)
{
    return chunks_[(address >> chunkShift_) - firstChunk_].get() + (address & (chunkSize() - 1));
}

const char* LineStore::at(std::uint64_t address) const
{
    return chunks_[(address >> chunkShift_) - firstChunk_].get() + (address & (chunkSize() - 1));
}
