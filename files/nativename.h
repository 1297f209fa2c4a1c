#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// A file name on Linux is bytes, mostly but not always UTF-8. Taken in and given back through
// these two it keeps every byte: a byte that is not part of valid UTF-8 becomes a lone low
// surrogate (U+DC80 to U+DCFF), as Python's "surrogateescape" does, and turns back into that
// byte. A name that is valid UTF-8 is an ordinary string, and such a string gives its UTF-8.
namespace nativename
{
QString decode(QByteArrayView bytes);
QByteArray encode(const QString& name);
// The program's arguments, the first being the program itself, each decoded as a name.
QStringList decodeArguments(int argc, char** argv);
} // namespace nativename
