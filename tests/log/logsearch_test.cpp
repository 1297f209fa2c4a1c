/*
 * Checks that LogSearch finds, counts and steps through the matches of a query in a LineStore. A
 * query is set first, then scan collects matches within a time budget and reports whether it has
 * finished, while next and previous move from a given place and wrap at the ends. After each
 * change of the store the search is told through storeChanged. A plain search over the same store
 * gives the expected list for the randomised case.
 */
#include "log/logsearch.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace
{

// Searches line by line, so a match cannot span a break, and goes on after the whole needle, so
// matches do not overlap: "ab" in "abab" is found at columns 0 and 2.
std::vector<LogPosition> bruteForce(const LineStore& store, const QByteArray& needle)
{
    std::vector<LogPosition> found;
    for (std::uint64_t id = store.firstId(); id < store.endId(); ++id) {
        const QByteArrayView line = store.line(id);
        for (qsizetype at = line.indexOf(needle); at >= 0;
             at = line.indexOf(needle, at + needle.size()))
            found.push_back({id, at});
    }
    return found;
}

struct FindCase {
    const char* name;
    QString query;
    bool matchCase;
    std::size_t count;
};

void PrintTo(const FindCase& findCase, std::ostream* out)
{
    *out << findCase.name;
}

class LogSearchCountTest : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(LogSearchCountTest, CountsEveryMatchInTheLog)
{
    LineStore store;
    store.appendText("Error: port busy\r\nerror again, ERROR\r\n");
    store.appendText(
        "\xCE\xF8\xE8\xE1\xEA\xE0 \xB8\xEB\xEA\xE0 \xA8\xEB\xEA\xE0\r\naaaa"); // Ошибка ёлка Ёлка
    LogSearch search;
    search.setQuery(GetParam().query, GetParam().matchCase);
    // True means that the scan reached the end within its budget; only then is the count complete.
    EXPECT_TRUE(search.scan(store, std::chrono::seconds(1)));
    EXPECT_EQ(search.count(), GetParam().count);
}

// In any case "error" is found as Error, error and ERROR, which makes 3. In "aaaa" the query "aa"
// matches at 0 and 2 but not at 1. A character the log's code page lacks gives no match rather
// than an error.
INSTANTIATE_TEST_SUITE_P(
    Queries, LogSearchCountTest,
    ::testing::Values(FindCase{"anyCase", QStringLiteral("error"), false, 3},
                      FindCase{"matchCase", QStringLiteral("error"), true, 1},
                      FindCase{"cyrillicYoFolds", QStringLiteral("ёлка"), false, 2},
                      FindCase{"cyrillicMatchCase", QStringLiteral("Ёлка"), true, 1},
                      FindCase{"noOverlaps", QStringLiteral("aa"), false, 2},
                      FindCase{"unencodable", QStringLiteral("你"), false, 0},
                      FindCase{"acrossLinesNever", QStringLiteral("busyerror"), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogSearchTest, StepsForwardAndBackWithWrapAround)
{
    LineStore store;
    store.appendText("x1\r\nnone\r\nx2 x3\r\nnone");
    const std::uint64_t first = store.firstId();
    LogSearch search;
    search.setQuery(QStringLiteral("x"), true);
    const LogPosition x1{first, 0}, x2{first + 2, 0}, x3{first + 2, 3};
    // The search starts on a line without a match. From a match itself, as in the next step, it
    // goes strictly past that match, or it would stay on x2.
    EXPECT_EQ(search.next(store, {first + 1, 0}), x2);
    EXPECT_EQ(search.next(store, x2), x3);
    EXPECT_EQ(search.next(store, x3), x1) << "wraps to the oldest";
    EXPECT_EQ(search.previous(store, x1), x3) << "wraps to the newest";
    EXPECT_EQ(search.previous(store, x3), x2);
    EXPECT_EQ(search.indexOf(x3), 2u);
    EXPECT_EQ(search.count(), 3u);
}

// The list stays exact while lines arrive (also into the open last line) and the oldest drop
// between the slices of a scan.
TEST(LogSearchTest, CountMatchesBruteForceWithAppendsAndDropsMidScan)
{
    LineStore store(300);
    LogSearch search;
    search.setQuery(QStringLiteral("ab"), true);
    QRandomGenerator random(3);
    const char* const pieces[] = {"ab", "a", "b", "xx", "\r\n", "abab\r\n"};
    for (int round = 0; round < 2000; ++round) {
        QByteArray block;
        for (int i = 0; i < 8; ++i)
            block += pieces[random.bounded(6)];
        store.appendText(block);
        // The search has to hear of appended and dropped lines before it scans on. About half the
        // scans get no time at all, so unfinished scans meet further changes.
        search.storeChanged(store);
        search.scan(store, std::chrono::microseconds(random.bounded(2) == 0 ? 0 : 1000));
    }
    // Makes sure that the oldest lines really were dropped; otherwise the rounds would not have
    // tested it.
    EXPECT_GT(store.firstId(), 0u);
    while (!search.scan(store, std::chrono::milliseconds(10))) {
    }
    const std::vector<LogPosition> expected = bruteForce(store, "ab");
    ASSERT_EQ(search.count(), expected.size());
    // Samples every 97th match; the index must equal its place in the ordered list.
    for (std::size_t i = 0; i < expected.size(); i += 97)
        EXPECT_EQ(search.indexOf(expected[i]), i);

    store.clear();
    search.storeChanged(store);
    EXPECT_EQ(search.count(), 0u);
    EXPECT_FALSE(search.next(store, store.start()));
}

} // namespace
