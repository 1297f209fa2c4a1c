/*
 * Checks how typeddocument reads and writes JSON documents that carry a type and a version. One
 * parameterised test runs a table of inputs through read, with version 2 as the newest accepted,
 * and compares the exact refusal text. A separate test passes a document through write and then
 * read to show that the two agree.
 */
#include "files/typeddocument.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

struct DocumentCase {
    // Ends the name of the generated test, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    QByteArray bytes;
    QString refusal; // empty: read
};

void PrintTo(const DocumentCase& value, std::ostream* out)
{
    *out << value.name;
}

class TypedDocumentTest : public testing::TestWithParam<DocumentCase>
{
};

TEST_P(TypedDocumentTest, ReadsOnlyItsTypeUpToItsVersion)
{
    const DocumentCase& document = GetParam();
    const typeddocument::Read read =
        typeddocument::read(document.bytes, QStringLiteral("quellon-things"), 2);
    EXPECT_EQ(read.refusal.toStdString(), document.refusal.toStdString());
    // Content is empty exactly when there is a refusal. The case "older" holds nothing but a type
    // and a version, so those keys must stay in the content for it to pass.
    EXPECT_EQ(read.content.isEmpty(), !document.refusal.isEmpty());
}

// The cutShort text is 31 bytes long and its error is expected at byte 32, one past the end. A
// version given as text or as 1.5 counts as not given.
INSTANTIATE_TEST_SUITE_P(
    Documents, TypedDocumentTest,
    testing::Values(
        DocumentCase{"current", R"({"type": "quellon-things", "version": 2, "things": []})", {}},
        DocumentCase{"older", R"({"type": "quellon-things", "version": 1})", {}},
        DocumentCase{"notJson", "type = things", QStringLiteral("не JSON (ошибка у байта 1)")},
        DocumentCase{"cutShort", R"({"type": "quellon-things", "ver)",
                     QStringLiteral("не JSON (ошибка у байта 32)")},
        DocumentCase{"empty", "", QStringLiteral("не JSON (ошибка у байта 0)")},
        DocumentCase{"array", R"([{"type": "quellon-things"}])", QStringLiteral("не объект JSON")},
        DocumentCase{"otherType", R"({"type": "quellon-highlights", "version": 1})",
                     QStringLiteral("файл типа «quellon-highlights», а не «quellon-things»")},
        DocumentCase{"noType", R"({"version": 1})",
                     QStringLiteral("не указан тип файла (ожидался «quellon-things»)")},
        DocumentCase{"newer", R"({"type": "quellon-things", "version": 3})",
                     QStringLiteral("версия файла 3 новее той, что понимает программа (2)")},
        DocumentCase{"noVersion", R"({"type": "quellon-things"})",
                     QStringLiteral("не указана версия файла")},
        DocumentCase{"versionAsText", R"({"type": "quellon-things", "version": "1"})",
                     QStringLiteral("не указана версия файла")},
        DocumentCase{"fractionalVersion", R"({"type": "quellon-things", "version": 1.5})",
                     QStringLiteral("не указана версия файла")}),
    [](const testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.name); });

TEST(TypedDocument, WrittenDocumentReadsBackWithItsContent)
{
    const QJsonObject content{{QStringLiteral("things"), QJsonArray{1, 2}}};
    const QByteArray bytes = typeddocument::write(QStringLiteral("quellon-things"), 1, content);
    const typeddocument::Read read =
        typeddocument::read(bytes, QStringLiteral("quellon-things"), 1);
    ASSERT_TRUE(read.refusal.isEmpty()) << read.refusal.toStdString();
    EXPECT_EQ(read.content.value(QStringLiteral("things")),
              content.value(QStringLiteral("things")));
    // The content passed in had no version, so this 1 was added by write and kept by read.
    EXPECT_EQ(read.content.value(QStringLiteral("version")).toInt(), 1);
}

} // namespace
