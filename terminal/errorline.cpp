/*
 * Puts the program's name before a message and writes both to stderr.
 */
#include "terminal/errorline.h"

#include "files/nativename.h"

#include <cstdio>

void printErrorLine(const char* program, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", program, nativename::encode(text).constData());
    std::fflush(stderr);
}
