#include "log/lineedits.h"

namespace
{
// ESC [ and up to four digits: a longer count is no edit of ours.
constexpr qsizetype kMaxHeld = 6;
} // namespace

std::optional<LineEdits::Held> LineEdits::goOn(unsigned char byte)
{
    const bool csi = held_.size() >= 2;
    if (!csi && byte == '[') {
        held_ += char(byte);
        return Held{};
    }
    if (!csi)
        return std::nullopt;
    if (byte >= '0' && byte <= '9' && held_.size() < kMaxHeld) {
        held_ += char(byte);
        return Held{};
    }
    const QByteArrayView digits = QByteArrayView(held_).sliced(2);
    const int count = digits.isEmpty() ? 0 : digits.toInt();
    if (byte != 'D' && byte != 'C' && !(byte == 'K' && count == 0))
        return std::nullopt;
    held_.clear();
    // An edit ends whatever sequence the text left open, as a terminal's reader would.
    parser_.endLine();
    if (byte == 'K')
        return Held{Edit{Edit::Kind::EraseToEnd, 0}};
    return Held{Edit{byte == 'D' ? Edit::Kind::Back : Edit::Kind::Forward, qMax(count, 1)}};
}

qsizetype LineEdits::moved(const Edit& edit, qsizetype from, qsizetype length, qsizetype floor)
{
    switch (edit.kind) {
    case Edit::Kind::Back:
        return qMax(floor, from - edit.count);
    case Edit::Kind::Forward:
        return qMin(from + edit.count, length + kMaxPastEnd);
    case Edit::Kind::EraseToEnd:
        break;
    }
    return from;
}
