/*
 * Feeds a watch for one text a stream cut into blocks and checks in which block the text becomes
 * complete; each table row runs as its own test with a fresh watch.
 */
#include "capture/textwatch.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

namespace
{

struct Case {
    const char* name;
    QByteArray text;
    QByteArrayList blocks;
    int foundAt; // the block after which it is found; -1: never
};

class TextWatchTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(TextWatchTest, FindsTheTextInTheBlockThatCompletesIt)
{
    TextWatch watch(GetParam().text);
    int foundAt = -1;
    // Feeding goes on past the match, and the foundAt < 0 check keeps the first block reported
    // even if feed returns true again.
    for (int i = 0; i < GetParam().blocks.size(); ++i)
        if (watch.feed(GetParam().blocks[i]) && foundAt < 0)
            foundAt = i;
    EXPECT_EQ(foundAt, GetParam().foundAt);
    // Asked after the last block, so a match has to outlast later blocks without the text, as in
    // staysFound.
    EXPECT_EQ(watch.found(), foundAt >= 0);
}

// Blocks count from 0: in splitInTwo "PA" ends block 1 and "SSED" opens block 2, hence 2. Byte
// arrays with a NUL give their length, since a bare literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Streams, TextWatchTest,
    ::testing::Values(Case{"inOneBlock", "PASS", {"a", "xxPASSxx", "b"}, 1},
                      Case{"splitInTwo", "PASSED", {"a", "xxPA", "SSEDxx"}, 2},
                      Case{"splitOverFour", "PASSED", {"P", "A", "SSE", "D"}, 3},
                      Case{"oneByte", "!", {"abc", "", "a!"}, 2},
                      Case{"repeatedStart", "aab", {"aaa", "aab"}, 1},
                      Case{"brokenByAByte", "PASS", {"PA", "xSS"}, -1},
                      Case{"onlyItsTailSeen", "PASS", {"ASS", "PAS"}, -1},
                      Case{"nulAndHighBytes",
                           QByteArray("\0\xff", 2),
                           {QByteArray("a\0", 2), QByteArray("\xff", 1)},
                           1},
                      Case{"staysFound", "ok", {"ok", "", "nothing"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
