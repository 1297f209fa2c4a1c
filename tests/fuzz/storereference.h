#pragma once

#include "log/linetime.h"
#include "tests/fuzz/editreference.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// What a line store with the given caps and piece length must hold, worked out a second way: it
// keeps every line since the last clear whole and applies the caps only when asked, as the
// newest pieces that fit both (the open last piece always stays), and never one that an erase's
// line had pushed out before it shortened the line. A line's time is that of the
// operation that first put a byte or its break on it.
class StoreReference
{
public:
    struct Piece {
        std::uint64_t id;
        QByteArrayView bytes;
        bool continues; // goes on from the piece before, no break between them
        std::optional<LineTime> time;
        bool newDay; // its line arrived on another local day than the line before
        // For each byte, whether it belongs to an escape sequence, read over the whole line:
        // a sequence a piece's end cuts goes on in the next.
        std::vector<bool> hidden;
    };

    StoreReference(std::size_t maxLines, std::size_t maxBytes, std::size_t pieceLength);

    void addLine(const QString& line, LineTime time);
    // A line with a break after it, and one before it unless the last line is empty.
    void addSeparator(const QString& line, LineTime time);
    void appendText(const QByteArray& block, LineTime time);
    void clear();
    // Whether blocks edit the open line as a terminal would: within its last piece, whose first
    // byte stays where the piece continues a line.
    void setLineEditing(bool on) { editing_ = on; }

    // Oldest first; valid until the next operation.
    std::vector<Piece> kept() const;

private:
    struct Line {
        QByteArray bytes;
        std::optional<LineTime> time;
        bool newDay = false;
    };

    std::size_t piecesOf(const QByteArray& line) const;
    void setTime(Line& line, LineTime time);
    // What waits of an edit goes onto the open line, and the cursor back to its end.
    void settle(LineTime time);
    // What the caps keep now is all that may be kept from now on.
    void keepWithinCaps();
    void appendEdited(const QByteArray& block, LineTime time);
    // Bytes at the line's end as they are: a line's own, or a block while editing is off.
    void appendPlain(const QByteArray& block, LineTime time);

    const std::size_t maxLines_;
    const std::size_t maxBytes_;
    const std::size_t pieceLength_;
    std::vector<Line> lines_{Line()};
    QDate lastDay_;                       // of the last line given a time, cleared or not
    std::uint64_t idsBeforeLastLine_ = 0; // every piece ever made before the last line's first
    bool editing_ = false;
    EditReference edits_;
    std::uint64_t firstKept_ = 0; // no piece before it is kept any more
};

// The text of pieces as the log reads: lines joined by LF, continuing pieces without a break;
// without the bytes of escape sequences where withoutSequences.
QString joinedText(const std::vector<StoreReference::Piece>& pieces, bool withoutSequences = false);
// A piece's width with escape sequences hidden: a TAB to the next multiple of 8 cells from the
// piece's start, every other byte shown one cell.
qsizetype cellsOf(const StoreReference::Piece& piece);
