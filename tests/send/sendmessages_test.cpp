/*
 * Checks the Russian texts about sending: byte counts, progress, how a run ended, a refused
 * character and the question before a large send. Each text is compared whole, after plain has
 * turned its no-break spaces into ordinary ones.
 */
#include "send/sendmessages.h"

#include <gtest/gtest.h>

namespace
{

// The texts with Russian digit groups written as plain spaces, as one reads them.
std::string plain(QString text)
{
    return text.replace(QChar(0xA0), u' ').toStdString();
}

TEST(SendMessagesTest, CountsBytesInRussian)
{
    const struct {
        qint64 count;
        // Follows the last digits: 21 takes байт like 1, and 24 takes байта like 2, but 11 and 12
        // take байт, and so does 111.
        const char* counted;   // "Отправлено N …"
        // The genitive: байта after a number ending in 1 but not in 11, so 21 байта yet 111 байт.
        const char* afterFrom; // "… из N …"
    } cases[] = {{1, "1 байт", "1 байта"},
                 {2, "2 байта", "2 байт"},
                 {5, "5 байт", "5 байт"},
                 {11, "11 байт", "11 байт"},
                 {12, "12 байт", "12 байт"},
                 {21, "21 байт", "21 байта"},
                 {24, "24 байта", "24 байт"},
                 {111, "111 байт", "111 байт"},
                 {1234, "1 234 байта", "1 234 байт"},
                 {10000, "10 000 байт", "10 000 байт"}};
    for (const auto& c : cases) {
        EXPECT_EQ(plain(sendmessages::bytes(c.count)), c.counted) << c.count;
        EXPECT_EQ(plain(sendmessages::bytes(c.count, true)), c.afterFrom) << c.count;
    }
}

TEST(SendMessagesTest, SaysHowARunWentAndWhyTextWasRefused)
{
    EXPECT_EQ(plain(sendmessages::progress(1234, 10000)), "Отправлено 1 234 из 10 000 байт");
    using End = SendOutcome::End;
    const struct {
        // Its values are the end, bytes sent, bytes not taken, the total and whether progress was
        // shown. A complete run gets a text only if it showed progress, but bytes not taken are
        // reported even without it.
        SendOutcome outcome;
        const char* text;
    } cases[] = {
        {{End::Done, 7, 0, 7, false}, ""},
        {{End::Done, 10000, 0, 10000, true}, "Отправлено 10 000 байт"},
        {{End::Done, 9988, 12, 10000, false},
         "Отправлено 9 988 из 10 000 байт, устройство не приняло 12"},
        {{End::Cancelled, 1234, 0, 10001, true},
         "Отправка остановлена: отправлено 1 234 из 10 001 байта"},
        {{End::DeviceLost, 0, 0, 3, false}, "Устройство отключено: отправлено 0 из 3 байт"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plain(sendmessages::finished(c.outcome)), c.text);
    EXPECT_EQ(plain(sendmessages::refused({U'😀', 1234})),
              "Не отправлено: «😀» (U+1F600, строка 1 234) нет в Windows-1251");
    // The size is 1 572 864 bytes, which is 1,5 МБ at 1024 * 1024 bytes each. The time is rounded
    // up: 25 minutes and 1 second reads as 26.
    EXPECT_EQ(plain(sendmessages::largeQuestion(3 * 1024 * 1024 / 2, std::chrono::minutes(25) +
                                                                         std::chrono::seconds(1))),
              "Отправить в устройство 1,5 МБ (1 572 864 байта)? Это займёт около 26 мин.");
}

} // namespace
