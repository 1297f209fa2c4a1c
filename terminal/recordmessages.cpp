/*
 * Builds the Russian texts from their arguments, without shared state; reasonForErrno and
 * fileRemoved supply reasons that can be put into notStarted or stopped.
 */
#include "terminal/recordmessages.h"

#include <cerrno>

namespace recordmessages
{

QString running(const QString& fileName)
{
    return QStringLiteral("Запись: %1").arg(fileName);
}

QString notStarted(const QString& reason)
{
    return QStringLiteral("Запись не начата: %1").arg(reason);
}

QString stopped(const QString& reason)
{
    return QStringLiteral("Запись прервана: %1").arg(reason);
}

QString lost(qint64 bytes)
{
    return QStringLiteral("потеряно %1 байт").arg(bytes);
}

QString reasonForErrno(int error)
{
    switch (error) {
    // writeAll also passes ENOSPC for a write that returns 0, so that case reads as a full disk.
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("диск заполнен");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет доступа");
    case EROFS:
        return QStringLiteral("диск только для чтения");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("нет такой папки");
    case EISDIR:
        return QStringLiteral("это папка");
    case EFBIG:
        return QStringLiteral("файл слишком велик");
    case EPIPE:
        return QStringLiteral("канал закрыт");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    default:
        // An errno without a text of its own keeps its number: 22 gives "ошибка записи (errno
        // 22)".
        return QStringLiteral("ошибка записи (errno %1)").arg(error);
    }
}

QString fileRemoved()
{
    // No errno stands for this: syncAndCheck finds it by a link count of 0.
    return QStringLiteral("файл удалён");
}

} // namespace recordmessages
