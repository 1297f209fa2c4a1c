#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <functional>

// Keeps, of a text that comes in pieces (UTF-8 with LF breaks, as the capture writes it), the
// lines that match any of the patterns, each once it is complete, so a line that arrives in pieces
// is matched whole. A line is matched without its break and without the escape sequences the
// device's text may hold, as a terminal shows it; it is written as it came.
class LineGrep
{
public:
    // Each pattern as the capture compiles it: Perl's syntax, Unicode classes (\w takes Cyrillic),
    // case-sensitive unless told.
    static QRegularExpression compile(const QString& pattern, bool ignoreCase);

    // patterns must compile. gaveUp is called, once, with the pattern for the first line that it
    // could not be matched against within the matcher's limit; such a line is not kept.
    LineGrep(const QStringList& patterns, bool ignoreCase,
             std::function<void(const QString&)> gaveUp);

    // The complete lines of text kept, with their breaks.
    QByteArray feed(QByteArrayView text);
    // The line left open at the end, when kept (without a break, as it came).
    QByteArray finish();

private:
    bool matches(QByteArrayView line);

    QList<QRegularExpression> patterns_;
    std::function<void(const QString&)> gaveUp_;
    bool saidGaveUp_ = false;
    QByteArray open_; // the start of a line whose break has not come yet
};
