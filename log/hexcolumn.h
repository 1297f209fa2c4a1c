#pragma once

#include <QByteArrayView>
#include <QString>

// The characters beside a hex row, as hexdump -C shows them: the row's bytes as Windows-1251
// characters between bars, a dot for each byte without a glyph (control bytes, 0x98, 0xAD). They
// start at a fixed cell after the longest row, so that a short last row's line up with the rest.
namespace hexcolumn
{
// A full row's text: sixteen bytes of "41 ", the last space included.
constexpr qsizetype kRowBytes = 16;
constexpr qsizetype kRowCells = 3 * kRowBytes;
// The cell of the bar before the characters: two spaces after a full row's last byte.
constexpr qsizetype kBarCell = kRowCells + 1;
// A row's width in cells with the column: up to the bar after sixteen characters.
constexpr qsizetype kWidth = kBarCell + kRowBytes + 2;

// Whether a row of that text can have the column: it fits before the bar.
inline bool fits(QByteArrayView row)
{
    return row.size() <= kRowCells;
}
// The character the column shows for byte.
char16_t character(unsigned char byte);
// The column of a row, bars included: "|AB.|".
QString of(QByteArrayView row);
// What a text puts after a row: spaces up to the bar's cell, then the column.
QString suffix(QByteArrayView row);
} // namespace hexcolumn
