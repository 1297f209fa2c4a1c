#include "tests/fuzz/storecheck.h"

#include "log/logrows.h"
#include "tests/fuzz/fuzzfailure.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace
{
using Piece = StoreReference::Piece;

QString describe(std::uint64_t id, QByteArrayView bytes, bool continues)
{
    return QStringLiteral("%1%2 [%3]")
        .arg(id)
        .arg(continues ? QStringLiteral(" continues") : QString())
        .arg(QString::fromLatin1(bytes.toByteArray().toHex()));
}

QString describe(std::optional<LineTime> time, bool newDay)
{
    return (time ? QString::number(*time) : QStringLiteral("no time")) +
           (newDay ? QStringLiteral(", a new day") : QString());
}

QString describe(const std::vector<RowAnchor>& anchors)
{
    QStringList rows;
    for (const RowAnchor& anchor : anchors)
        rows += QStringLiteral("%1:%2").arg(anchor.line).arg(anchor.row);
    return rows.join(u' ');
}

QString describe(LogPosition at)
{
    return QStringLiteral("%1:%2").arg(at.line).arg(at.column);
}

// Every row of every piece, found by laying the bytes out one at a time: a TAB to the next
// multiple of 8 cells, every other byte one cell (sequences shown as bytes). For each row also
// the byte drawn in its first cell, and how many rows before it that byte starts (a TAB can reach
// over a row's end).
struct LaidOut {
    std::vector<RowAnchor> rows;
    std::vector<qsizetype> firstColumns;
    std::vector<qsizetype> rowsBack;
};

LaidOut rowsLaidOut(const std::vector<Piece>& kept, qsizetype width)
{
    LaidOut laid;
    for (const Piece& piece : kept) {
        std::vector<qsizetype> starts; // the cell each byte starts at
        qsizetype cell = 0;
        for (const char byte : piece.bytes) {
            starts.push_back(cell);
            cell = byte == '\t' ? (cell / 8 + 1) * 8 : cell + 1;
        }
        const qsizetype rowCount = std::max<qsizetype>(1, (cell + width - 1) / width);
        for (qsizetype row = 0; row < rowCount; ++row) {
            const qsizetype first = row * width;
            const auto after = std::upper_bound(starts.begin(), starts.end(), first);
            const qsizetype column = piece.bytes.isEmpty() ? 0 : (after - starts.begin()) - 1;
            laid.rows.push_back({piece.id, row});
            laid.firstColumns.push_back(column);
            laid.rowsBack.push_back(piece.bytes.isEmpty() ? 0 : row - starts[column] / width);
        }
    }
    return laid;
}

// The rows met moving one row at a time from from until the move stops, at most limit of them.
std::vector<RowAnchor> walk(const LogRows& rows, RowAnchor from, qsizetype step, std::size_t limit)
{
    std::vector<RowAnchor> met{from};
    while (met.size() <= limit) {
        const RowAnchor next = rows.moved(met.back(), step);
        if (next == met.back())
            break;
        met.push_back(next);
    }
    return met;
}

void checkWalks(const LogRows& rows, const std::vector<RowAnchor>& expected)
{
    const std::vector<RowAnchor> down = walk(rows, expected.front(), 1, expected.size());
    if (down != expected)
        fuzzFailure("walking down the rows", describe(down), describe(expected));
    std::vector<RowAnchor> up = walk(rows, expected.back(), -1, expected.size());
    std::reverse(up.begin(), up.end());
    if (up != expected)
        fuzzFailure("walking up the rows", describe(up), describe(expected));
    for (const qsizetype viewRows : {1, 4}) {
        const RowAnchor top =
            expected[std::max<qsizetype>(0, qsizetype(expected.size()) - viewRows)];
        if (rows.bottomTop(viewRows) != top)
            fuzzFailure("the top row at the bottom", describe({rows.bottomTop(viewRows)}),
                        describe({top}));
    }
}

// Rows spread over the log, each reached from a top row halfway to it: positionAt and rowOf walk
// the rows, so every row would make the check quadratic.
void checkPlaces(const LineStore& store, const LogRows& rows, const LaidOut& laid)
{
    const std::vector<RowAnchor>& expected = laid.rows;
    const qsizetype count = qsizetype(expected.size());
    std::vector<qsizetype> picked{count - 1};
    for (qsizetype k = 0; k < count - 1; k += std::max<qsizetype>(1, count / 8))
        picked.push_back(k);
    for (const qsizetype k : picked) {
        const RowAnchor top = expected[k / 2];
        const qsizetype below = k - k / 2;
        const qsizetype length = store.line(expected[k].line).size();
        const LogPosition place{expected[k].line, laid.firstColumns[std::size_t(k)]};
        const LogPosition got = rows.positionAt(top, below, 0);
        if (got != place)
            fuzzFailure("the place at a row's start", describe(got), describe(place));
        const std::optional<qsizetype> row = rows.rowOf(top, place, count);
        const qsizetype placeRow = below - laid.rowsBack[std::size_t(k)];
        if (placeRow >= 0 && row != placeRow)
            fuzzFailure("the row of a place", QString::number(row.value_or(-1)),
                        QString::number(placeRow));
        // A line's end shows at the end of its last row, even where that row is full.
        qsizetype lastRow = k;
        while (lastRow + 1 < count && expected[lastRow + 1].line == expected[k].line)
            ++lastRow;
        const std::optional<qsizetype> endRow = rows.rowOf(top, {expected[k].line, length}, count);
        if (endRow != lastRow - k / 2)
            fuzzFailure("the row of a line's end", QString::number(endRow.value_or(-1)),
                        QString::number(lastRow - k / 2));
    }
    const RowAnchor last = expected.back();
    if (rows.positionAt(last, 1, 0) != store.end())
        fuzzFailure("the place below the last row", describe(rows.positionAt(last, 1, 0)),
                    describe(store.end()));
}

// The pieces from one place to another, cut at the places' columns.
std::vector<Piece> between(const std::vector<Piece>& kept, LogPosition from, LogPosition to)
{
    std::vector<Piece> cut;
    if (to <= from)
        return cut;
    for (const Piece& piece : kept) {
        if (piece.id < from.line || piece.id > to.line)
            continue;
        const qsizetype begin =
            piece.id == from.line ? std::min(from.column, piece.bytes.size()) : 0;
        const qsizetype end =
            piece.id == to.line ? std::min(to.column, piece.bytes.size()) : piece.bytes.size();
        const qsizetype length = std::max<qsizetype>(end - begin, 0);
        cut.push_back({piece.id, piece.bytes.sliced(begin, length), piece.continues, piece.time,
                       piece.newDay,
                       std::vector<bool>(piece.hidden.begin() + begin,
                                         piece.hidden.begin() + begin + length)});
    }
    return cut;
}
} // namespace

void checkStorePieces(const LineStore& store, const std::vector<Piece>& kept)
{
    if (store.firstId() != kept.front().id || store.endId() != kept.back().id + 1)
        fuzzFailure("the ids the store holds",
                    QStringLiteral("%1 to %2").arg(store.firstId()).arg(store.endId()),
                    QStringLiteral("%1 to %2").arg(kept.front().id).arg(kept.back().id + 1));
    std::size_t bytes = 0;
    for (const Piece& piece : kept) {
        if (store.line(piece.id) != piece.bytes ||
            store.continuesPrevious(piece.id) != piece.continues)
            fuzzFailure("a piece of the store",
                        describe(piece.id, store.line(piece.id), store.continuesPrevious(piece.id)),
                        describe(piece.id, piece.bytes, piece.continues));
        const std::optional<LineTime> time =
            store.hasTime(piece.id) ? std::optional(store.time(piece.id)) : std::nullopt;
        if (time != piece.time || store.startsDay(piece.id) != piece.newDay)
            fuzzFailure(qPrintable(QStringLiteral("the time of piece %1").arg(piece.id)),
                        describe(time, store.startsDay(piece.id)),
                        describe(piece.time, piece.newDay));
        bytes += std::size_t(piece.bytes.size());
    }
    if (store.byteCount() != bytes)
        fuzzFailure("the store's byte count", QString::number(store.byteCount()),
                    QString::number(bytes));
}

void checkStoreTextAndRows(const LineStore& store, const std::vector<Piece>& kept)
{
    if (store.text(store.start(), store.end()) != joinedText(kept))
        fuzzFailure("the store's text", store.text(store.start(), store.end()), joinedText(kept));
    const std::size_t third = kept.size() / 3;
    const LogPosition from{kept[third].id, 1};
    const LogPosition to{kept[kept.size() - 1 - third].id, 2};
    if (store.text(from, to) != joinedText(between(kept, from, to)))
        fuzzFailure("the store's text between two places", store.text(from, to),
                    joinedText(between(kept, from, to)));
    // With the sequences hidden, as copy gives the text while colours are shown: a sequence a
    // piece's end cuts is hidden whole, as in the line read at once.
    if (store.text(store.start(), store.end(), {}, true) != joinedText(kept, true))
        fuzzFailure("the store's text without sequences",
                    store.text(store.start(), store.end(), {}, true), joinedText(kept, true));
    if (store.text(from, to, {}, true) != joinedText(between(kept, from, to), true))
        fuzzFailure("the store's text without sequences between two places",
                    store.text(from, to, {}, true), joinedText(between(kept, from, to), true));
    for (const Piece& piece : kept) {
        if (store.cells(piece.id) != cellsOf(piece))
            fuzzFailure(qPrintable(QStringLiteral("the cells of piece %1").arg(piece.id)),
                        QString::number(store.cells(piece.id)), QString::number(cellsOf(piece)));
    }
    for (const qsizetype width : {1, 3, 7}) {
        // Without colours: the reference lays out TABs, and no escape sequence.
        const LogRows rows(store, width, LineTimes::Hidden, false);
        const LaidOut laid = rowsLaidOut(kept, width);
        checkWalks(rows, laid.rows);
        checkPlaces(store, rows, laid);
    }
}
