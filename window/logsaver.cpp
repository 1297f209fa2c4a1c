#include "window/logsaver.h"

#include <QSaveFile>

namespace
{
// Lines converted at a time: the text of a full log is never held twice over.
constexpr std::uint64_t kLinesPerWrite = 20'000;
} // namespace

QString saveLog(const LineStore& store, const QString& path, LineTimes times)
{
    LineCells cells(store, times);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    for (std::uint64_t from = store.firstId(); from <= store.lastId(); from += kLinesPerWrite) {
        const std::uint64_t to = std::min(from + kLinesPerWrite, store.lastId());
        const bool last = to == store.lastId();
        // Each piece ends where the next begins: at the start of line to, or the log's end.
        QString text =
            store.text({from, 0}, last ? store.end() : LogPosition{to, 0}, cells.textPrefixes());
        if (file.write(text.toUtf8()) < 0)
            break;
        if (last)
            break;
    }
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
