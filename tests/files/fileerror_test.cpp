#include "files/fileerror.h"

#include <cerrno>
#include <clocale>
#include <gtest/gtest.h>

namespace
{

// The window says why in Russian, a line on stderr in English, each whatever LANG is (the
// program sets the locale from it, which would translate the C library's words).
TEST(FileErrorReasonTest, TheWindowSpeaksRussianAndStandardErrorEnglish)
{
    std::setlocale(LC_ALL, "");
    const struct {
        int error;
        const char* window;
        const char* standardError;
    } cases[] = {
        {ENOENT, "путь не найден", "No such file or directory"},
        {EPIPE, "канал закрыт читающей стороной", "Broken pipe"},
        {ENOSPC, "на диске нет места", "No space left on device"},
        {kFileRemoved, "файл удалён", "the file was removed"},
        // The window's words for it are the C library's, in the locale's language.
        {4000, nullptr, "unknown error (errno 4000)"},
    };
    for (const auto& c : cases) {
        if (c.window) {
            EXPECT_EQ(fileErrorReason(c.error), QString::fromUtf8(c.window)) << c.error;
        }
        EXPECT_EQ(englishErrorReason(c.error), QString::fromUtf8(c.standardError)) << c.error;
    }
    std::setlocale(LC_ALL, "C");
}

} // namespace
