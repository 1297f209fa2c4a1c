#include "window/log/logsaver.h"

#include "files/fileerror.h"
#include "files/filereplacement.h"

namespace
{
// Lines encoded at a time: the text of a full log is never held twice over.
constexpr std::uint64_t kLinesPerWrite = 20'000;
} // namespace

QString saveLog(const LineStore& store, const QString& path, ShownColumns shown,
                bool withoutSequences, const std::function<void(int percent)>& progress)
{
    const double lines = double(store.lineCount());
    LineCells cells(store, shown);
    FileReplacement file(path);
    for (std::uint64_t from = store.firstId(); from <= store.lastId(); from += kLinesPerWrite) {
        const std::uint64_t to = std::min(from + kLinesPerWrite, store.lastId());
        const bool last = to == store.lastId();
        // Each piece ends where the next begins: at the start of line to, or the log's end.
        const QByteArray text =
            cells.utf8Text({from, 0}, last ? store.end() : LogPosition{to, 0}, withoutSequences);
        if (!file.write(text) || last)
            break;
        if (progress)
            progress(int(100 * double(to - store.firstId()) / lines));
    }
    if (file.error() == 0)
        file.commit();
    return file.error() == 0 ? QString() : fileErrorReason(file.error());
}
