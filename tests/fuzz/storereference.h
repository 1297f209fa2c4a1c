#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

// What a line store with the given caps and piece length must hold, worked out a second way: it
// keeps every line since the last clear whole and applies the caps only when asked, as the
// newest pieces that fit both (the open last piece always stays).
class StoreReference
{
public:
    struct Piece {
        std::uint64_t id;
        QByteArrayView bytes;
        bool continues; // goes on from the piece before, no break between them
    };

    StoreReference(std::size_t maxLines, std::size_t maxBytes, std::size_t pieceLength);

    void addLine(const QString& line);
    void appendText(const QByteArray& block);
    void clear();

    // Oldest first; valid until the next operation.
    std::vector<Piece> kept() const;

private:
    std::size_t piecesOf(const QByteArray& line) const;

    const std::size_t maxLines_;
    const std::size_t maxBytes_;
    const std::size_t pieceLength_;
    std::vector<QByteArray> lines_{QByteArray()};
    std::uint64_t idsBeforeLastLine_ = 0; // every piece ever made before the last line's first
};

// The text of pieces as the log reads: lines joined by LF, continuing pieces without a break.
QString joinedText(const std::vector<StoreReference::Piece>& pieces);
