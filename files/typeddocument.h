#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A file of the program's own that users pass around (saved commands, later others): a JSON
// object that names its type and version beside its content, so that a file of another kind or
// from a newer program is refused with a reason rather than read as something it is not.
// {"type": "<type>", "version": <n>, ...the content's members}
namespace typeddocument
{
struct Read {
    QJsonObject content; // the whole object, type and version included
    QString refusal;     // in Russian; empty when the document is of the type and version asked
};

// Reads bytes as a document of type, written by a program that writes versions up to version.
Read read(const QByteArray& bytes, const QString& type, int version);
// The bytes of a document of type and version with content's members, indented for reading.
QByteArray write(const QString& type, int version, QJsonObject content);
} // namespace typeddocument
