/*
 * Turns a negative error code into a short Russian text for display. errorReason() negates the
 * code to look up its wording, then appends the code with its original sign.
 */
#include "terminal/errorreason.h"

#include <cerrno>

namespace
{
// The values libusb's errors map to; anything else is named by its code alone.
QString reasonText(int error)
{
    switch (error) {
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case EACCES:
        return QStringLiteral("нет прав доступа");
    case ENOMEM:
        return QStringLiteral("не хватает памяти");
    case ENOSYS:
        return QStringLiteral("не поддерживается системой");
    case ENODEV:
        return QStringLiteral("устройство отсутствует");
    case ENOENT:
        return QStringLiteral("не найдено");
    case EBUSY:
        return QStringLiteral("занято");
    case EINVAL:
        return QStringLiteral("неверный параметр");
    case ETIMEDOUT:
        return QStringLiteral("время ожидания истекло");
    case EPIPE:
        return QStringLiteral("ошибка канала");
    case EOVERFLOW:
        return QStringLiteral("переполнение");
    case EINTR:
        return QStringLiteral("прервано");
    default:
        return QStringLiteral("ошибка");
    }
}
} // namespace

QString errorReason(int negativeErrno)
{
    // Both parts are needed for codes without a wording of their own: on Linux -71 gives "ошибка
    // (-71)", where only the number tells what happened.
    return QStringLiteral("%1 (%2)").arg(reasonText(-negativeErrno)).arg(negativeErrno);
}
