#include "capture/linegrep.h"

#include "log/ansiparser.h"

QRegularExpression LineGrep::compile(const QString& pattern, bool ignoreCase)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ignoreCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, options);
}

LineGrep::LineGrep(const QStringList& patterns, bool ignoreCase,
                   std::function<void(const QString&)> gaveUp)
    : gaveUp_(std::move(gaveUp))
{
    for (const QString& pattern : patterns)
        patterns_.append(compile(pattern, ignoreCase));
}

QByteArray LineGrep::feed(QByteArrayView text)
{
    QByteArray kept;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
        open_.append(text.sliced(start, end - start));
        if (matches(open_))
            kept += open_ + '\n';
        open_.clear();
        start = end + 1;
    }
    open_.append(text.sliced(start));
    return kept;
}

QByteArray LineGrep::finish()
{
    QByteArray last;
    if (!open_.isEmpty() && matches(open_))
        last = open_;
    open_.clear();
    return last;
}

bool LineGrep::matches(QByteArrayView line)
{
    // Every byte of a sequence is ASCII, and the parser takes any byte above 0x7F alike, so the
    // UTF-8 of a character is kept or left out whole, as its Windows-1251 byte would be.
    QByteArray shown;
    shown.reserve(line.size());
    AnsiParser parser;
    for (const char byte : line)
        if (parser.feed(static_cast<unsigned char>(byte)))
            shown.append(byte);
    const QString text = QString::fromUtf8(shown);
    for (const QRegularExpression& pattern : std::as_const(patterns_)) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (match.hasMatch())
            return true;
        // PCRE2 ends a match that backtracks past its limit with an error, which leaves the
        // match invalid: the line counts as not matched, rather than holding the capture up.
        if (!match.isValid() && !saidGaveUp_) {
            saidGaveUp_ = true;
            gaveUp_(pattern.pattern());
        }
    }
    return false;
}
