/*
 * Turns an error number into words: Russian ones for the window, English ones for standard error.
 * Both functions take kFileRemoved first, then look for a known text, and fall back to one that
 * carries the number, so a caller gets words for whatever number it passes. They keep no state but
 * the table, which nothing changes once it is built.
 */
#include "files/fileerror.h"

#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace
{
// What open, write, fdatasync, fstat, rename and unlink can give, for local and network files.
const std::unordered_map<int, QString>& reasons()
{
    // A static inside the function is built on the first call, so no other file's static
    // initialiser can meet it empty, and C++ makes other threads wait while one builds it. On
    // Linux EWOULDBLOCK equals EAGAIN and ENOTSUP equals EOPNOTSUPP, so those names need no
    // entries.
    static const std::unordered_map<int, QString> table{
        {ENOENT, QStringLiteral("путь не найден")},
        {ENOTDIR, QStringLiteral("часть пути — не папка")},
        {EACCES, QStringLiteral("нет прав доступа")},
        {EPERM, QStringLiteral("операция запрещена")},
        {EROFS, QStringLiteral("файловая система только для чтения")},
        {ENOSPC, QStringLiteral("на диске нет места")},
        {EDQUOT, QStringLiteral("превышена дисковая квота")},
        {EISDIR, QStringLiteral("это папка")},
        {EFBIG, QStringLiteral("файл слишком велик")},
        {EOVERFLOW, QStringLiteral("файл слишком велик для этой операции")},
        {EPIPE, QStringLiteral("канал закрыт читающей стороной")},
        {ENXIO, QStringLiteral("канал никто не читает или устройство отсутствует")},
        {ENODEV, QStringLiteral("устройство отсутствует")},
        {EIO, QStringLiteral("ошибка ввода-вывода")},
        {ELOOP, QStringLiteral("петля символических ссылок")},
        {ENAMETOOLONG, QStringLiteral("слишком длинное имя")},
        {EMFILE, QStringLiteral("программа открыла слишком много файлов")},
        {ENFILE, QStringLiteral("в системе открыто слишком много файлов")},
        {ETXTBSY, QStringLiteral("файл занят: это исполняемая программа")},
        {EBUSY, QStringLiteral("файл или устройство занято")},
        {EAGAIN, QStringLiteral("ресурс временно недоступен")},
        {EINTR, QStringLiteral("прервано сигналом")},
        {ENOMEM, QStringLiteral("не хватает памяти")},
        {EINVAL, QStringLiteral("файл не допускает эту операцию")},
        {EOPNOTSUPP, QStringLiteral("файловая система не поддерживает эту операцию")},
        {EBADF, QStringLiteral("файл уже закрыт")},
        {EFAULT, QStringLiteral("неверный адрес в памяти")},
        {EEXIST, QStringLiteral("файл уже существует")},
        {ENOTEMPTY, QStringLiteral("папка не пуста")},
        {EMLINK, QStringLiteral("слишком много ссылок на файл")},
        {EXDEV, QStringLiteral("файл на другой файловой системе")},
        {ESTALE, QStringLiteral("файл на сетевом диске больше не доступен")},
        {ENOTCONN, QStringLiteral("нет связи с файловой системой")},
        {ETIMEDOUT, QStringLiteral("время ожидания истекло")},
        {EDESTADDRREQ, QStringLiteral("у канала нет адресата")},
    };
    return table;
}
} // namespace

QString fileErrorReason(int error)
{
    // Tested before the lookups: -1 is no errno, and strerror_r would only call it an unknown
    // error.
    if (error == kFileRemoved)
        return QStringLiteral("файл удалён");
    const auto found = reasons().find(error);
    if (found != reasons().end())
        return found->second;
    // The GNU strerror_r, safe on the record's writer thread.
    char buffer[256];
    // The GNU form returns the text's address, which may be a constant string of the library with
    // buffer left untouched, so read text and not buffer. The text follows the locale, hence
    // fromLocal8Bit below.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    // ECHILD, 10 on Linux, is not in the table and reads "No child processes (errno 10)" in an
    // English locale.
    return QStringLiteral("%1 (errno %2)").arg(QString::fromLocal8Bit(text)).arg(error);
}

QString englishErrorReason(int error)
{
    if (error == kFileRemoved)
        return QStringLiteral("the file was removed");
    // Unlike strerror, never translated to the locale's language.
    if (const char* text = strerrordesc_np(error))
        return QString::fromUtf8(text);
    // strerrordesc_np gives null for a number it does not know, which leaves only the number to
    // show.
    return QStringLiteral("unknown error (errno %1)").arg(error);
}
