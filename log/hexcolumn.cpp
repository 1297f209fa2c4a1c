#include "log/hexcolumn.h"

#include "log/windows1251.h"

char16_t hexcolumn::character(unsigned char byte)
{
    return windows1251::hasGlyph(byte) ? windows1251::toChar(byte) : u'.';
}

QString hexcolumn::of(QByteArrayView row)
{
    // The row's own digits, read back: the store keeps no other copy of its bytes.
    const QByteArray bytes = QByteArray::fromHex(row.toByteArray());
    QString column(bytes.size() + 2, u'|');
    for (qsizetype at = 0; at < bytes.size(); ++at)
        column[at + 1] = character(static_cast<unsigned char>(bytes[at]));
    return column;
}

QString hexcolumn::suffix(QByteArrayView row)
{
    return QString(kBarCell - row.size(), u' ') + of(row);
}
