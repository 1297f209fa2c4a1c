/*
 * Models a log as whole lines of bytes and cuts them into numbered pieces on request. Text comes
 * in as added lines, separators or raw blocks; breaks in it close the open line, the last of the
 * list, and start another. Each closed line adds its piece count to a running total, which is all
 * that piece ids are worked out from. The total, the day last seen and the oldest id still allowed
 * all outlive a clear. Two free functions turn the resulting pieces into text and into widths.
 */
#include "tests/fuzz/storereference.h"

#include "log/ansiparser.h"
#include "tests/fuzz/logreference.h"

#include <QDateTime>
#include <QHash>
#include <QStringEncoder>
#include <optional>

namespace
{
// A character's Windows-1251 byte, if the code page has a letter for it; ICU passes the C1
// controls through as the one unassigned byte (0x98), which names no letter either.
std::optional<char> windows1251Byte(QChar ch)
{
    // Characters without a byte are remembered too, as an empty optional, so each character is
    // encoded once.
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

void StoreReference::addLine(const QString& line, LineTime time)
{
    // Settling comes first because it can put bytes on the open line, and the test for an empty
    // line below depends on them.
    settle(time);
    const QByteArray bytes = windows1251Letters(line);
    // On an empty line the text is closed by its break and a new empty line opens; otherwise the
    // break comes first and the added text itself stays open, so later bytes join it.
    appendPlain(lines_.back().bytes.isEmpty() ? bytes + "\r\n" : "\r\n" + bytes, time);
}

void StoreReference::addSeparator(const QString& line, LineTime time)
{
    settle(time);
    const QByteArray bytes = windows1251Letters(line) + "\r\n";
    appendPlain(lines_.back().bytes.isEmpty() ? bytes : "\r\n" + bytes, time);
}

void StoreReference::settle(LineTime time)
{
    if (edits_.flush(lines_.back().bytes))
        setTime(lines_.back(), time);
}

void StoreReference::appendEdited(const QByteArray& block, LineTime time)
{
    // The cursor stays in the last piece of the line, and past the first byte of one that
    // continues it.
    const auto floor = [this](qsizetype length) {
        // With pieces of 16 bytes, a line of 16 gives 0, while one of 17 gives 17: its second
        // piece starts at offset 16, and that byte must stay.
        const qsizetype piece = qsizetype(pieceLength_);
        const qsizetype lastPiece = length == 0 ? 0 : (length - 1) / piece * piece;
        return lastPiece == 0 ? 0 : lastPiece + 1;
    };
    const QList<QByteArray> parts = withBreaksMended(block).replace('\n', "").split('\r');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            // Counted before the new line is pushed, while the closing line is still the last and
            // has its final length.
            idsBeforeLastLine_ += piecesOf(lines_.back().bytes);
            lines_.push_back({});
        }
        if (edits_.edit(lines_.back().bytes, parts[i], floor, [this] { keepWithinCaps(); }))
            setTime(lines_.back(), time);
        if (i + 1 < parts.size()) {
            // A break ends the line, so waiting edits must land on it before the next round opens
            // another. The break alone also gives an empty line its time.
            settle(time);
            setTime(lines_.back(), time);
        }
    }
}

void StoreReference::appendText(const QByteArray& block, LineTime time)
{
    if (editing_) {
        appendEdited(block, time);
        return;
    }
    settle(time);
    appendPlain(block, time);
}

void StoreReference::appendPlain(const QByteArray& block, LineTime time)
{
    // After mending, every CR starts a CR LF break; NULs are gone.
    const QList<QByteArray> parts = withBreaksMended(block).replace('\n', "").split('\r');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            idsBeforeLastLine_ += piecesOf(lines_.back().bytes);
            lines_.push_back({});
        }
        lines_.back().bytes += parts[i];
        // A line gets its time from whatever first arrives on it: a byte, or its break.
        if (!parts[i].isEmpty() || i + 1 < parts.size())
            setTime(lines_.back(), time);
    }
}

void StoreReference::setTime(Line& line, LineTime time)
{
    // The first time wins; later bytes change neither it nor the day comparison.
    if (line.time)
        return;
    line.time = time;
    const QDate day = QDateTime::fromMSecsSinceEpoch(time).date();
    // The first line ever timed has no day to differ from, so it is not marked.
    line.newDay = lastDay_.isValid() && day != lastDay_;
    lastDay_ = day;
}

void StoreReference::clear()
{
    edits_.clear();
    // Counting the open line here keeps ids rising across a clear instead of starting again.
    idsBeforeLastLine_ += piecesOf(lines_.back().bytes);
    lines_ = {Line()};
}

void StoreReference::keepWithinCaps()
{
    firstKept_ = kept().front().id;
}

std::size_t StoreReference::piecesOf(const QByteArray& line) const
{
    // An empty line still takes one id. With a length of 16, 16 bytes make one piece and 17 make
    // two.
    return line.isEmpty() ? 1 : (std::size_t(line.size()) + pieceLength_ - 1) / pieceLength_;
}

std::vector<StoreReference::Piece> StoreReference::kept() const
{
    std::vector<Piece> newestFirst;
    std::size_t bytes = 0;
    // One past the newest id. With pieces of 16, a closed line of 40 bytes and an open one of 5
    // start this at 4, and the pieces get 3, then 2, 1 and 0.
    std::uint64_t nextId = idsBeforeLastLine_ + piecesOf(lines_.back().bytes);
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        const QByteArray& text = line->bytes;
        // Which bytes a terminal reading the whole line takes as sequences; a line starts
        // outside one, and the colours do not change which bytes are hidden.
        std::vector<bool> hidden;
        AnsiParser parser;
        for (const char byte : text)
            hidden.push_back(!parser.feed(static_cast<unsigned char>(byte)));
        for (std::size_t piece = piecesOf(text); piece-- > 0;) {
            const qsizetype start = qsizetype(piece * pieceLength_);
            const QByteArrayView view = QByteArrayView(text).sliced(
                start, qMin(qsizetype(pieceLength_), text.size() - start));
            bytes += std::size_t(view.size());
            // The id is lowered only when the piece is stored, so this compares the one after it:
            // greater than the limit means the piece's own id is at least the limit.
            const bool fits =
                newestFirst.size() < maxLines_ && bytes <= maxBytes_ && nextId > firstKept_;
            // The newest piece is taken even if it breaks a cap, so the result is never empty. The
            // first older piece that does not fit ends the walk, leaving no gaps.
            if (!fits && !newestFirst.empty())
                return {newestFirst.rbegin(), newestFirst.rend()};
            newestFirst.push_back(
                {--nextId, view, piece > 0, line->time, piece == 0 && line->newDay,
                 std::vector<bool>(hidden.begin() + start, hidden.begin() + start + view.size())});
        }
    }
    return {newestFirst.rbegin(), newestFirst.rend()};
}

QString joinedText(const std::vector<StoreReference::Piece>& pieces, bool withoutSequences)
{
    QByteArray text;
    for (const StoreReference::Piece& piece : pieces) {
        if (&piece != &pieces.front() && !piece.continues)
            text += '\n';
        for (qsizetype at = 0; at < piece.bytes.size(); ++at) {
            if (!withoutSequences || !piece.hidden[std::size_t(at)])
                text += piece.bytes[at];
        }
    }
    return decodedWindows1251(text);
}

qsizetype cellsOf(const StoreReference::Piece& piece)
{
    qsizetype cells = 0;
    for (qsizetype at = 0; at < piece.bytes.size(); ++at) {
        // A TAB always moves at least one cell: from 2 it goes to 8, and from 8 to 16.
        if (!piece.hidden[std::size_t(at)])
            cells = piece.bytes[at] == '\t' ? (cells / 8 + 1) * 8 : cells + 1;
    }
    return cells;
}
