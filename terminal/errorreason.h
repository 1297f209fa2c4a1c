#pragma once

#include <QString>

// A negative errno from the USB link as the status bar names it: a short Russian reason and the
// code, "ошибка ввода-вывода (-5)".
QString errorReason(int negativeErrno);
