#pragma once

#include "send/pastebytes.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// What a command ends with on the wire; CR is what Enter in the log sends.
enum class LineEnding { Cr, Lf, CrLf, None };

QByteArray lineEndingBytes(LineEnding ending);
// The names kept in settings and command files: "cr", "lf", "crlf", "none".
QString lineEndingName(LineEnding ending);
std::optional<LineEnding> lineEndingNamed(QStringView name);

// Bytes written as hex: pairs of digits with or without spaces or commas between them ("1B 5B
// 41", "1b5b41"), or each with 0x in front ("0x1b,0x5b"). A lone digit between separators is
// a byte of its own ("A" is 0A).
struct HexBytes {
    enum class Fault {
        None,
        NotADigit,  // the character at badAt
        OddRun,     // a run of digits without 0x, from badAt, has an odd number of them ("1b5")
        NoDigits,   // 0x at badAt with no digit after it
        LongNumber, // 0x at badAt with more than two digits after it
    };
    QByteArray bytes; // empty when the text is not hex
    Fault fault = Fault::None;
    qsizetype badAt = 0;
    qsizetype badLength = 0; // how much of the text the fault covers
};
HexBytes hexBytes(QStringView text);
// Why text is not hex, in Russian, for a fault hexBytes found.
QString hexRefusal(QStringView text, const HexBytes& parsed);

// One command as the device gets it: the field's text in Windows-1251 (or its hex bytes) and the
// line ending. Refused whole, with the reason in Russian, when a character has no byte or the
// hex is not hex: a device never gets half a command.
struct CommandBytes {
    QByteArray bytes;
    QString refusal;                                // empty when the command may go
    std::optional<PasteBytes::Refused> noByte = {}; // the text's character Windows-1251 lacks
};
CommandBytes commandBytes(QStringView text, bool hex, LineEnding ending);
