/*
 * Builds the text of a log range in two walks over the same lines: the first adds up the size, the
 * second writes into a buffer of exactly that size. encoded() is written once and takes its
 * measuring and writing from Utf16 or Utf8, whose size() and put() must agree to the unit. For
 * each line, forEachLine() gets the bytes from piece(), which filters out escape sequences through
 * shownBytes() when asked, and the additions from prefixOf() and suffixOf().
 */
#include "log/storetext.h"

#include "log/windows1251.h"

#include <algorithm>
#include <cstring>

namespace
{

struct Utf16 {
    using Text = QString;
    using Unit = char16_t;

    // Each Windows-1251 byte decodes to one UTF-16 unit, so the byte count is the size.
    static qsizetype size(QByteArrayView bytes) { return bytes.size(); }
    static qsizetype size(const QString& prefix) { return prefix.size(); }
    static Unit* begin(Text& text) { return reinterpret_cast<Unit*>(text.data()); }
    static Unit* put(Unit* out, QByteArrayView bytes) { return windows1251::toUtf16(bytes, out); }
    static Unit* put(Unit* out, const QString& prefix)
    {
        std::memcpy(out, prefix.constData(), sizeof(Unit) * std::size_t(prefix.size()));
        return out + prefix.size();
    }
};

// A prefix is a time, in ASCII, all but the rare line with a date; a hex row's characters may
// be Cyrillic.
bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
}

struct Utf8 {
    using Text = QByteArray;
    using Unit = char;

    static qsizetype size(QByteArrayView bytes) { return windows1251::utf8Size(bytes); }
    static qsizetype size(const QString& prefix)
    {
        // put() branches on the same test, so the size measured here is the size written there;
        // ASCII text skips the temporary conversion.
        return isAscii(prefix) ? prefix.size() : prefix.toUtf8().size();
    }
    static Unit* begin(Text& text) { return text.data(); }
    static Unit* put(Unit* out, QByteArrayView bytes) { return windows1251::toUtf8(bytes, out); }
    static Unit* put(Unit* out, const QString& prefix)
    {
        if (!isAscii(prefix)) {
            const QByteArray utf8 = prefix.toUtf8();
            return std::copy(utf8.begin(), utf8.end(), out);
        }
        return std::transform(prefix.begin(), prefix.end(), out,
                              [](QChar ch) { return char(ch.unicode()); });
    }
};

} // namespace

StoreText::StoreText(const LineStore& store, LogPosition from, LogPosition to,
                     LineStore::LinePrefix prefix, bool withoutSequences,
                     LineStore::LinePrefix suffix)
    : store_(store), from_(std::max(from, store.start())), to_(std::min(to, store.end())),
      prefix_(std::move(prefix)), withoutSequences_(withoutSequences), suffix_(std::move(suffix))
{
}

QString StoreText::utf16() const
{
    return encoded<Utf16>();
}

QByteArray StoreText::utf8() const
{
    return encoded<Utf8>();
}

// Measured first and written in place: growing the text line by line cost most of a copy.
template <typename Encoding> typename Encoding::Text StoreText::encoded() const
{
    // Clamping to the store can leave the range empty or reversed, for example when all of it lies
    // before the oldest line.
    if (to_ <= from_)
        return {};
    qsizetype size = 0;
    forEachLine([&size](bool breakBefore, const QString& prefix, QByteArrayView bytes,
                        const QString& suffix) {
        size += (breakBefore ? 1 : 0) + Encoding::size(prefix) + Encoding::size(bytes) +
                Encoding::size(suffix);
    });
    // The buffer starts uninitialized, so the second walk has to fill all of it. The prefix and
    // suffix functions run again in that walk and must return the same text as in the first.
    typename Encoding::Text text(size, Qt::Uninitialized);
    typename Encoding::Unit* out = Encoding::begin(text);
    forEachLine([&out](bool breakBefore, const QString& prefix, QByteArrayView bytes,
                       const QString& suffix) {
        if (breakBefore)
            *out++ = '\n';
        out = Encoding::put(Encoding::put(Encoding::put(out, prefix), bytes), suffix);
    });
    Q_ASSERT(out == Encoding::begin(text) + size);
    return text;
}

template <typename Part> void StoreText::forEachLine(const Part& part) const
{
    // One buffer serves all the lines, so the bytes handed to part may be overwritten by the next
    // line and must be used within the call.
    QByteArray scratch;
    for (std::uint64_t id = from_.line; id <= to_.line; ++id) {
        const auto [bytes, breakBefore] = piece(id, scratch);
        part(breakBefore, prefixOf(id), bytes, suffixOf(id));
    }
}

// A line's prefix goes with its start, and not on a line the range only reaches the start of.
QString StoreText::prefixOf(std::uint64_t id) const
{
    const bool takesStart = id != from_.line || from_.column == 0;
    return prefix_ && takesStart && (id != to_.line || to_.column > 0) ? prefix_(id) : QString();
}

// A line's suffix goes with its end, and not on a line the range only reaches the end of.
QString StoreText::suffixOf(std::uint64_t id) const
{
    const qsizetype length = store_.line(id).size();
    // With a line of 10 bytes, a range starting at its column 10 takes none of it and so no
    // suffix, while one starting at column 9 gets it.
    const bool takesEnd = id != to_.line || to_.column >= length;
    return suffix_ && takesEnd && (id != from_.line || from_.column < length) ? suffix_(id)
                                                                              : QString();
}

std::pair<QByteArrayView, bool> StoreText::piece(std::uint64_t id, QByteArray& scratch) const
{
    const QByteArrayView bytes = store_.line(id);
    const qsizetype begin = id == from_.line ? std::min(from_.column, bytes.size()) : 0;
    // Columns past the line's end are cut to its length, and stop never falls below begin, so the
    // slice length cannot be negative.
    const qsizetype stop =
        std::max(begin, id == to_.line ? std::min(to_.column, bytes.size()) : bytes.size());
    // A line that continues the previous one is joined to it without a break, and the first line
    // of the range never has one before it.
    const bool breakBefore = id > from_.line && !store_.continuesPrevious(id);
    if (withoutSequences_ && store_.hasEscape(id))
        return {shownBytes(id, begin, stop, scratch), breakBefore};
    return {bytes.sliced(begin, stop - begin), breakBefore};
}

QByteArrayView StoreText::shownBytes(std::uint64_t id, qsizetype begin, qsizetype stop,
                                     QByteArray& scratch) const
{
    const QByteArrayView bytes = store_.line(id);
    scratch.resize(0);
    AnsiParser parser = store_.startParser(id);
    // The parser is fed from column 0 even when begin is further on, since a sequence may open
    // before begin and reach past it. Columns count hidden bytes too, so begin and stop apply to
    // the stored line, not to the shown text.
    for (qsizetype column = 0; column < stop; ++column) {
        if (parser.feed(static_cast<unsigned char>(bytes[column])) && column >= begin)
            scratch.append(bytes[column]);
    }
    return scratch;
}
