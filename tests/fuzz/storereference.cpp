#include "tests/fuzz/storereference.h"

#include "tests/fuzz/logreference.h"

#include <QHash>
#include <QStringEncoder>
#include <optional>

namespace
{
// A character's Windows-1251 byte, if the code page has a letter for it; ICU passes the C1
// controls through as the one unassigned byte (0x98), which names no letter either.
std::optional<char> windows1251Byte(QChar ch)
{
    static QHash<char16_t, std::optional<char>> known;
    const auto found = known.constFind(ch.unicode());
    if (found != known.constEnd())
        return *found;
    QStringEncoder encoder("windows-1251");
    const QByteArray encoded = encoder.encode(QStringView(&ch, 1));
    const bool c1Control = ch.unicode() >= 0x80 && ch.unicode() <= 0x9F;
    std::optional<char> byte;
    if (!encoder.hasError() && encoded.size() == 1 && !c1Control)
        byte = encoded[0];
    known.insert(ch.unicode(), byte);
    return byte;
}

QByteArray windows1251Letters(const QString& text)
{
    QByteArray bytes;
    for (const QChar ch : text) {
        if (const std::optional<char> byte = windows1251Byte(ch))
            bytes += *byte;
    }
    return bytes;
}
} // namespace

StoreReference::StoreReference(std::size_t maxLines, std::size_t maxBytes, std::size_t pieceLength)
    : maxLines_(maxLines), maxBytes_(maxBytes), pieceLength_(pieceLength)
{
}

void StoreReference::addLine(const QString& line)
{
    const QByteArray bytes = windows1251Letters(line);
    appendText(lines_.back().isEmpty() ? bytes + "\r\n" : "\r\n" + bytes);
}

void StoreReference::appendText(const QByteArray& block)
{
    // After mending, every CR starts a CR LF break.
    const QList<QByteArray> parts = withBreaksMended(block).replace('\n', "").split('\r');
    lines_.back() += parts.front();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        idsBeforeLastLine_ += piecesOf(lines_.back());
        lines_.push_back(parts[i]);
    }
}

void StoreReference::clear()
{
    idsBeforeLastLine_ += piecesOf(lines_.back());
    lines_ = {QByteArray()};
}

std::size_t StoreReference::piecesOf(const QByteArray& line) const
{
    return line.isEmpty() ? 1 : (std::size_t(line.size()) + pieceLength_ - 1) / pieceLength_;
}

std::vector<StoreReference::Piece> StoreReference::kept() const
{
    std::vector<Piece> newestFirst;
    std::size_t bytes = 0;
    std::uint64_t nextId = idsBeforeLastLine_ + piecesOf(lines_.back());
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        for (std::size_t piece = piecesOf(*line); piece-- > 0;) {
            const QByteArrayView view = QByteArrayView(*line).sliced(
                qsizetype(piece * pieceLength_),
                qMin(qsizetype(pieceLength_), line->size() - qsizetype(piece * pieceLength_)));
            bytes += std::size_t(view.size());
            const bool fits = newestFirst.size() < maxLines_ && bytes <= maxBytes_;
            if (!fits && !newestFirst.empty())
                return {newestFirst.rbegin(), newestFirst.rend()};
            newestFirst.push_back({--nextId, view, piece > 0});
        }
    }
    return {newestFirst.rbegin(), newestFirst.rend()};
}

QString joinedText(const std::vector<StoreReference::Piece>& pieces)
{
    QByteArray text;
    for (const StoreReference::Piece& piece : pieces) {
        if (&piece != &pieces.front() && !piece.continues)
            text += '\n';
        text += piece.bytes;
    }
    return decodedWindows1251(text);
}
