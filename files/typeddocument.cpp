/*
 * Wraps content in a JSON object with type and version members, and on reading checks syntax,
 * object, type and version in that order, giving the first mismatch as the refusal.
 */
#include "files/typeddocument.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace
{
const QString kType = QStringLiteral("type");
const QString kVersion = QStringLiteral("version");
} // namespace

namespace typeddocument
{
Read read(const QByteArray& bytes, const QString& type, int version)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("не JSON (ошибка у байта %1)").arg(error.offset)};
    if (!document.isObject())
        return {{}, QStringLiteral("не объект JSON")};
    const QJsonObject object = document.object();
    // A missing type, or one that is not a string, becomes an empty string here, which picks the
    // message below.
    const QString found = object.value(kType).toString();
    if (found != type) {
        return {{},
                found.isEmpty() ? QStringLiteral("не указан тип файла (ожидался «%1»)").arg(type)
                                : QStringLiteral("файл типа «%1», а не «%2»").arg(found, type)};
    }
    const QJsonValue foundVersion = object.value(kVersion);
    const double number = foundVersion.toDouble(-1);
    // A missing version, a string, 0 or 1.5 ends here.
    if (!foundVersion.isDouble() || number < 1 || number != int(number))
        return {{}, QStringLiteral("не указана версия файла")};
    // An older version passes: the caller finds its number in the returned object.
    if (number > version) {
        return {{},
                QStringLiteral("версия файла %1 новее той, что понимает программа (%2)")
                    .arg(int(number))
                    .arg(version)};
    }
    return {object, {}};
}

QByteArray write(const QString& type, int version, QJsonObject content)
{
    // insert replaces a member of the same name, so content cannot override the type or version.
    content.insert(kType, type);
    content.insert(kVersion, version);
    return QJsonDocument(content).toJson(QJsonDocument::Indented);
}
} // namespace typeddocument
