#pragma once

#include <QString>

// One line on standard error, "program: text", flushed at once: how both programs say what went
// wrong. A file name in text keeps the bytes it was given as (nativename), UTF-8 or not.
void printErrorLine(const char* program, const QString& text);
