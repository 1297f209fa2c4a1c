// The line store's editing of its open line while line editing is on (linestore.h, lineedits.h).
#include "log/linestore.h"
#include "log/logtext.h"

#include <algorithm>
#include <cstring>
#include <utility>

void LineStore::writeEdited(QByteArrayView bytes, LineTime time)
{
    const auto text = [this, time](QByteArrayView run) { writeAtCursor(run, time); };
    forEachLogPiece(
        bytes,
        [this, &text](QByteArrayView run) {
            edits_.feed(run, text, [this](const LineEdits::Edit& move) { edit(move); });
        },
        [this, time, &text] {
            // Held bytes belong to the line they came on, so they go before the break; stamping
            // gives an otherwise empty line its break's time.
            edits_.flush(text);
            stampLast(time);
            openLine(false);
        });
}

void LineStore::endEditing(LineTime time)
{
    edits_.flush([this, time](QByteArrayView run) { writeAtCursor(run, time); });
    cursor_ = 0;
}

// With "abcdef" and cursor_ at -2, "XYZ" puts XY over ef, which brings cursor_ to 0, and appends
// Z.
void LineStore::writeAtCursor(QByteArrayView bytes, LineTime time)
{
    stampLast(time);
    if (cursor_ < 0) {
        const qsizetype over = std::min(-cursor_, bytes.size());
        overwriteLast(qsizetype(lengthOf(records_.back())) + cursor_, bytes.first(over));
        cursor_ += over;
        bytes = bytes.sliced(over);
    }
    if (bytes.isEmpty())
        return;
    // Spaces fill the gap only once text arrives, so moving past the end and back leaves the line
    // as it was.
    if (cursor_ > 0)
        appendToLast(QByteArray(std::exchange(cursor_, 0), ' '));
    appendToLast(bytes);
}

void LineStore::edit(const LineEdits::Edit& edit)
{
    const auto length = qsizetype(lengthOf(records_.back()));
    // A continuing piece is never empty: its first byte stays.
    const qsizetype floor = continuesPrevious(lastId()) ? 1 : 0;
    // The cursor's column is length + cursor_: in 10 bytes, -4 is column 6. An erase there leaves
    // 6 bytes, and the length read again below makes cursor_ 0, the new end.
    const qsizetype at = LineEdits::moved(edit, length + cursor_, length, floor);
    if (edit.kind == LineEdits::Edit::Kind::EraseToEnd && at < length)
        cutLast(at);
    cursor_ = at - qsizetype(lengthOf(records_.back()));
}

LineStore::Record& LineStore::ownLast()
{
    // A second holder may be a snapshot read on another thread, so the open line moves away and
    // the shared bytes stay as they were.
    if (chunks_.back().use_count() > 1)
        moveLastToNewChunk();
    return records_.back();
}

void LineStore::overwriteLast(qsizetype at, QByteArrayView bytes)
{
    Record& last = ownLast();
    // Decided before the copy, as plainAt must read the bytes about to be replaced.
    const bool plainBytes = !bytes.contains(char(AnsiParser::kEscape)) && !bytes.contains('\t');
    // A plain byte over a plain byte leaves the width and the reader as they were.
    const bool same = plainBytes && (!(last.lengthFlags & (kHasEscape | kHasTab)) ||
                                     plainAt(std::size_t(at), std::size_t(bytes.size())));
    std::memcpy(this->at(addressOf(last) + std::uint64_t(at)), bytes.data(),
                std::size_t(bytes.size()));
    last.lengthFlags &= ~kHexRow;
    if (!same)
        measureLastFrom(last, std::size_t(at));
}

void LineStore::cutLast(qsizetype at)
{
    Record& last = ownLast();
    const std::size_t cut = lengthOf(last) - std::size_t(at);
    // The length fills the low bits and cut is no more than it, so subtracting never borrows from
    // the flags. Lowering writeAt_ lets the next byte follow the kept ones.
    last.lengthFlags -= std::uint32_t(cut);
    last.lengthFlags &= ~kHexRow;
    bytes_ -= cut;
    writeAt_ -= cut;
    if (last.lengthFlags & (kHasEscape | kHasTab)) {
        measureLastFrom(last, std::size_t(at));
    } else {
        last.cells = std::uint32_t(at);
        while (!marks_.empty() && marks_.back().offset > std::size_t(at))
            marks_.pop_back();
    }
}

void LineStore::measureLastFrom(Record& last, std::size_t from)
{
    // A mark at from itself still holds, as it covers only the bytes before it. With marks at 256,
    // 512 and 768, a change at 600 drops the last and counts again from 512.
    while (!marks_.empty() && marks_.back().offset > from)
        marks_.pop_back();
    std::size_t at = 0;
    last.lengthFlags &= ~(kHasEscape | kHasTab);
    if (marks_.empty()) {
        last.cells = 0;
        // A piece that begins inside a sequence has escape bytes even with no ESC of its own.
        if (last.lengthFlags & kInSequence)
            last.lengthFlags |= kHasEscape;
        parser_ = startParser(lastId());
    } else {
        const MeasureMark& mark = marks_.back();
        at = mark.offset;
        last.cells = mark.cells;
        last.lengthFlags |= mark.flags;
        parser_ = mark.parser;
    }
    const QByteArrayView bytes = line(lastId());
    while (at < std::size_t(bytes.size())) {
        const std::size_t next =
            std::min<std::size_t>(std::size_t(bytes.size()), (at / kMarkStride + 1) * kMarkStride);
        measure(last, bytes.sliced(qsizetype(at), qsizetype(next - at)));
        at = next;
        // Marks are added in rising order, which plainAt's search needs.
        if (at % kMarkStride == 0 && at < std::size_t(bytes.size()))
            marks_.push_back({at, last.cells, last.lengthFlags & (kHasEscape | kHasTab), parser_});
    }
}

bool LineStore::plainAt(std::size_t at, std::size_t count) const
{
    const auto mark = std::upper_bound(
        marks_.begin(), marks_.end(), at,
        [](std::size_t offset, const MeasureMark& mark) { return offset < mark.offset; });
    AnsiParser parser = mark == marks_.begin() ? startParser(lastId()) : std::prev(mark)->parser;
    const QByteArrayView bytes = line(lastId());
    for (std::size_t i = mark == marks_.begin() ? 0 : std::prev(mark)->offset; i < at; ++i)
        parser.feed(static_cast<unsigned char>(bytes[qsizetype(i)]));
    // Bytes inside a sequence are hidden, so writing over them could change where it ends.
    if (parser.inSequence())
        return false;
    return !bytes.sliced(qsizetype(at), qsizetype(count)).contains(char(AnsiParser::kEscape)) &&
           !bytes.sliced(qsizetype(at), qsizetype(count)).contains('\t');
}
