/*
 * Converts file names between bytes and QString by splitting them into stretches of valid UTF-8,
 * converted in one go, and single bytes outside it, each held as one code unit of kEscapeBase plus
 * the byte. decode and encode walk their input once, with validFrom marking where the stretch not
 * yet converted begins.
 */
#include "files/nativename.h"

namespace
{
constexpr char16_t kEscapeBase = 0xDC00;

bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

// The length of the valid UTF-8 sequence at the start of bytes, or 0 where there is none
// (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF).
qsizetype validSequence(QByteArrayView bytes)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    // Needs at least one byte; decode calls this only while some are left.
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte under A0 would be overlong, after ED one over 9F a surrogate. So
        // ED B3 BF, which would spell U+DCFF, is refused, and decode escapes its three bytes one
        // by one.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // Likewise F0 80 would be overlong, and F4 90 would lie past U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 0 || bytes.size() < length || !isContinuation(at(1), low, high))
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!isContinuation(at(i)))
            return 0;
    }
    return length;
}
} // namespace

namespace nativename
{

QString decode(QByteArrayView bytes)
{
    QString name;
    qsizetype validFrom = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = validSequence(bytes.sliced(at));
        if (length > 0) {
            at += length;
            continue;
        }
        name += QString::fromUtf8(bytes.sliced(validFrom, at - validFrom));
        // A byte under 0x80 is valid by itself, so the result is at least U+DC80. The bytes 41 FF
        // 42 give A, U+DCFF, B.
        name += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[at])));
        validFrom = ++at;
    }
    return name + QString::fromUtf8(bytes.sliced(validFrom));
}

QByteArray encode(const QString& name)
{
    QByteArray bytes;
    qsizetype validFrom = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t unit = name[at].unicode();
        // Valid UTF-8 never gives a lone surrogate, so one of these is always an escaped byte.
        const bool escaped = unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF &&
                             (at == 0 || !name[at - 1].isHighSurrogate());
        // The look back spares real pairs: U+1F480 is D83D DC80, whose second half is in the range
        // but follows a high surrogate.
        if (!escaped)
            continue;
        bytes += QStringView(name).sliced(validFrom, at - validFrom).toUtf8();
        bytes += char(unit - kEscapeBase);
        validFrom = at + 1;
    }
    return bytes + QStringView(name).sliced(validFrom).toUtf8();
}

QStringList decodeArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(decode(argv[i]));
    return arguments;
}

} // namespace nativename
