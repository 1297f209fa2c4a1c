#pragma once

#include "log/linetime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// What a line store with the given caps and piece length must hold, worked out a second way: it
// keeps every line since the last clear whole and applies the caps only when asked, as the
// newest pieces that fit both (the open last piece always stays). A line's time is that of the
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

    const std::size_t maxLines_;
    const std::size_t maxBytes_;
    const std::size_t pieceLength_;
    std::vector<Line> lines_{Line()};
    QDate lastDay_;                       // of the last line given a time, cleared or not
    std::uint64_t idsBeforeLastLine_ = 0; // every piece ever made before the last line's first
};

// The text of pieces as the log reads: lines joined by LF, continuing pieces without a break;
// without the bytes of escape sequences where withoutSequences.
QString joinedText(const std::vector<StoreReference::Piece>& pieces, bool withoutSequences = false);
// A piece's width with escape sequences hidden: a TAB to the next multiple of 8 cells from the
// piece's start, every other byte shown one cell.
qsizetype cellsOf(const StoreReference::Piece& piece);
