#pragma once

#include "log/linestore.h"

#include <QByteArray>
#include <QString>

// The text of a store from one place to another as it reads: decoded, lines joined by LF, each
// line that starts within the range after its prefix, if one is given, and each that ends within
// it before its suffix; without the bytes of escape sequences where withoutSequences. One walk over
// the lines gives it as UTF-16 for the window or straight from the store's bytes as UTF-8 for the
// clipboard and files, with the same characters either way.
class StoreText
{
public:
    StoreText(const LineStore& store, LogPosition from, LogPosition to,
              LineStore::LinePrefix prefix, bool withoutSequences,
              LineStore::LinePrefix suffix = {});

    QString utf16() const;
    QByteArray utf8() const;

private:
    template <typename Encoding> typename Encoding::Text encoded() const;
    // Calls part(breakBefore, prefix, bytes, suffix) for each line from from_ to to_, in order.
    template <typename Part> void forEachLine(const Part& part) const;
    // The bytes of line id that the text takes, and whether a break goes before them.
    std::pair<QByteArrayView, bool> piece(std::uint64_t id, QByteArray& scratch) const;
    // The bytes of line id from begin to stop that are not part of an escape sequence.
    QByteArrayView shownBytes(std::uint64_t id, qsizetype begin, qsizetype stop,
                              QByteArray& scratch) const;
    QString prefixOf(std::uint64_t id) const;
    QString suffixOf(std::uint64_t id) const;

    const LineStore& store_;
    LogPosition from_;
    LogPosition to_;
    LineStore::LinePrefix prefix_;
    bool withoutSequences_;
    LineStore::LinePrefix suffix_;
};
