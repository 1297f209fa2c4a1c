#pragma once

#include <QString>

// Reports a difference the fuzzer found, both sides percent-encoded, and aborts so that libFuzzer
// keeps the input.
[[noreturn]] void fuzzFailure(const char* what, const QString& got, const QString& expected);
