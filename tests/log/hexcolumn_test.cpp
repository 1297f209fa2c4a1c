#include "log/hexcolumn.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{

// A byte as the column shows it: a dot for the control bytes, DEL, 0x98 (which has no
// character) and the soft hyphen (which a text hides); any other as Windows-1251 has it.
TEST(HexColumnTest, ShowsEachByteAsItsWindows1251CharacterOrADot)
{
    const std::vector<std::pair<unsigned char, char16_t>> table{
        {0x00, u'.'}, {0x09, u'.'},      {0x0A, u'.'}, {0x1B, u'.'}, {0x1F, u'.'}, {0x20, u' '},
        {0x2E, u'.'}, {0x41, u'A'},      {0x7E, u'~'}, {0x7F, u'.'}, {0x80, u'Ђ'}, {0x88, u'€'},
        {0x98, u'.'}, {0xA0, u'\u00A0'}, {0xA8, u'Ё'}, {0xAD, u'.'}, {0xB8, u'ё'}, {0xB9, u'№'},
        {0xC0, u'А'}, {0xDF, u'Я'},      {0xE0, u'а'}, {0xFF, u'я'},
    };
    for (const auto& [byte, character] : table)
        EXPECT_EQ(hexcolumn::character(byte), character) << "byte " << int(byte);
    // The Cyrillic alphabet, capitals then small letters, in order.
    for (int byte = 0xC0; byte <= 0xFF; ++byte)
        EXPECT_EQ(hexcolumn::character(static_cast<unsigned char>(byte)), u'А' + (byte - 0xC0))
            << "byte " << byte;
}

// A row's characters stand between bars from one cell on, after a short row as after a full one,
// two spaces after the last byte of a full row as in hexdump -C.
TEST(HexColumnTest, TheCharactersStartAtOneCellWhateverTheRowsLength)
{
    const QByteArray full = "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ";
    ASSERT_EQ(full.size(), hexcolumn::kRowCells);
    EXPECT_EQ(hexcolumn::of(full), QStringLiteral("|ABCDEFGHIJKLMNOP|"));
    EXPECT_EQ(QString::fromLatin1(full) + hexcolumn::suffix(full),
              QString::fromLatin1(full) + QStringLiteral(" |ABCDEFGHIJKLMNOP|"));
    EXPECT_EQ(hexcolumn::of("00 0A FF "), QStringLiteral("|..я|"));
    for (const QByteArray& row : {full, QByteArray("00 0A FF "), QByteArray("C0 ")}) {
        const QString line = QString::fromLatin1(row) + hexcolumn::suffix(row);
        EXPECT_EQ(line.indexOf(u'|'), hexcolumn::kBarCell) << row.toStdString();
        EXPECT_LE(line.size(), hexcolumn::kWidth) << row.toStdString();
        EXPECT_TRUE(hexcolumn::fits(row));
    }
    EXPECT_EQ(QString::fromLatin1("C0 ") + hexcolumn::suffix("C0 "),
              QStringLiteral("C0 ") + QString(hexcolumn::kBarCell - 3, u' ') +
                  QStringLiteral("|А|"));
    EXPECT_FALSE(hexcolumn::fits(full + "51 "));
}

} // namespace
