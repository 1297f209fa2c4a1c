#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// Text pasted into the log as the device gets it: one Windows-1251 byte a character, and every
// line break (LF, CR LF or a lone CR) as 13, the byte Enter sends. Text with a character the
// code page has no byte for is refused whole, so that a device never gets half a command.
struct PasteBytes {
    struct Refused {
        char32_t character = 0; // the first one without a byte
        qsizetype line = 0;     // where it is, counting from 1
    };

    QByteArray bytes; // empty when refused
    std::optional<Refused> refused;
};

PasteBytes pasteBytes(QStringView text);

// A character's code as Unicode writes it: "U+2713", "U+1F600".
QString codePointName(char32_t character);
