/*
 * Prints both texts to stderr percent-encoded, which keeps control characters visible while spaces
 * stay readable, then aborts.
 */
#include "tests/fuzz/fuzzfailure.h"

#include <cstdio>
#include <cstdlib>

void fuzzFailure(const char* what, const QString& got, const QString& expected)
{
    std::fprintf(stderr, "%s\n got:      %s\n expected: %s\n", what,
                 got.toUtf8().toPercentEncoding(" ").constData(),
                 expected.toUtf8().toPercentEncoding(" ").constData());
    std::abort();
}
