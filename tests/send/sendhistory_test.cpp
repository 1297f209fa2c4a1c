#include "send/sendhistory.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

QStringList numbered(int from, int to)
{
    QStringList texts;
    for (int i = from; i < to; ++i)
        texts << QString::number(i);
    return texts;
}

struct AddCase {
    const char* name;
    QStringList before;
    QString sent;
    bool changed;
    QStringList after;
};

class SendHistoryAddTest : public testing::TestWithParam<AddCase>
{
};

TEST_P(SendHistoryAddTest, KeepsEachCommandOnceWhereItWasLastSent)
{
    SendHistory history;
    history.setEntries(GetParam().before);
    EXPECT_EQ(history.add(GetParam().sent), GetParam().changed);
    EXPECT_EQ(history.entries(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SendHistoryAddTest,
    testing::Values(AddCase{"first", {}, QStringLiteral("AT"), true, {QStringLiteral("AT")}},
                    AddCase{"newestAgain",
                            {QStringLiteral("a"), QStringLiteral("AT")},
                            QStringLiteral("AT"),
                            false,
                            {QStringLiteral("a"), QStringLiteral("AT")}},
                    AddCase{"olderMovesToNewest",
                            {QStringLiteral("AT"), QStringLiteral("b"), QStringLiteral("c")},
                            QStringLiteral("AT"),
                            true,
                            {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("AT")}},
                    // Enter on an empty field sends an empty line; there is nothing to bring back.
                    AddCase{
                        "empty", {QStringLiteral("a")}, QString(), false, {QStringLiteral("a")}},
                    // Case and spaces make a different command.
                    AddCase{"differsInCase",
                            {QStringLiteral("at")},
                            QStringLiteral("AT "),
                            true,
                            {QStringLiteral("at"), QStringLiteral("AT ")}},
                    AddCase{"fullDropsTheOldest", numbered(0, 200), QStringLiteral("new"), true,
                            numbered(1, 200) << QStringLiteral("new")},
                    AddCase{"fullMovesWithoutDropping", numbered(0, 200), QStringLiteral("0"), true,
                            numbered(1, 200) << QStringLiteral("0")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendHistoryTest, EntriesReadBackAreKeptAsSendingWouldHaveKeptThem)
{
    SendHistory history;
    history.setEntries({QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("a"),
                        QStringLiteral("c"), QStringLiteral("b")});
    EXPECT_EQ(history.entries(),
              (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));

    QStringList many = numbered(0, 300);
    many << QStringLiteral("5") << QStringLiteral("299");
    history.setEntries(many);
    // 299 and 5 as sent last, and the newest 198 others before them.
    const QStringList newest = numbered(101, 299) << QStringLiteral("5") << QStringLiteral("299");
    EXPECT_EQ(history.entries().size(), SendHistory::kLimit);
    EXPECT_EQ(history.entries(), newest);
}

// Up from what is being typed goes back one command at a time to the oldest; Down comes back to
// the newest and then to what was being typed.
TEST(SendHistoryTest, AWalkGoesToTheOldestAndBackToWhatWasBeingTyped)
{
    SendHistory history;
    history.setEntries({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(history.newer(), std::nullopt);
    EXPECT_EQ(history.older(QStringLiteral("typed")), QStringLiteral("c"));
    EXPECT_EQ(history.older(QStringLiteral("c")), QStringLiteral("b"));
    EXPECT_EQ(history.older(QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_EQ(history.older(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(history.newer(), QStringLiteral("b"));
    EXPECT_EQ(history.newer(), QStringLiteral("c"));
    EXPECT_EQ(history.newer(), QStringLiteral("typed"));
    EXPECT_EQ(history.newer(), std::nullopt);

    SendHistory empty;
    EXPECT_EQ(empty.older(QStringLiteral("typed")), std::nullopt);
    EXPECT_EQ(empty.newer(), std::nullopt);
}

TEST(SendHistoryTest, ACommandEditedWhileShownStaysAsItWasSent)
{
    SendHistory history;
    history.setEntries({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_EQ(history.older(QString()), QStringLiteral("b"));
    // The user changes the b shown and walks away from it, and back.
    EXPECT_EQ(history.older(QStringLiteral("b edited")), QStringLiteral("a"));
    EXPECT_EQ(history.newer(), QStringLiteral("b"));
    EXPECT_EQ(history.entries(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // What was typed, changed after coming back to it, is what the next walk keeps.
    EXPECT_EQ(history.newer(), QString());
    EXPECT_EQ(history.older(QStringLiteral("typed later")), QStringLiteral("b"));
    EXPECT_EQ(history.newer(), QStringLiteral("typed later"));
}

TEST(SendHistoryTest, SendingStartsTheNextWalkAtTheNewest)
{
    SendHistory history;
    history.setEntries({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    history.older(QStringLiteral("draft"));
    history.older(QStringLiteral("c"));
    // b, brought back and sent again, moves to the newest; the draft is gone with the send.
    EXPECT_TRUE(history.add(QStringLiteral("b")));
    EXPECT_EQ(history.newer(), std::nullopt);
    EXPECT_EQ(history.older(QString()), QStringLiteral("b"));
    EXPECT_EQ(history.older(QStringLiteral("b")), QStringLiteral("c"));
    EXPECT_EQ(history.newer(), QStringLiteral("b"));
    EXPECT_EQ(history.newer(), QString());

    // The newest sent again changes nothing, yet the walk starts again there too.
    history.older(QString());
    EXPECT_FALSE(history.add(QStringLiteral("b")));
    EXPECT_EQ(history.older(QString()), QStringLiteral("b"));
}

} // namespace
