#include "device/libusberrno.h"

#include <gtest/gtest.h>
#include <libusb.h>
#include <ostream>
#include <string>

namespace
{
struct ErrnoCase {
    int libusbResult;
    int expected;
};

// Names the case in test lists and failures, instead of a dump of its bytes.
void PrintTo(const ErrnoCase& errnoCase, std::ostream* out)
{
    *out << errnoCase.libusbResult << " -> " << errnoCase.expected;
}

std::string caseName(const ::testing::TestParamInfo<ErrnoCase>& info)
{
    const int result = info.param.libusbResult;
    return result < 0 ? "minus" + std::to_string(-result) : std::to_string(result);
}

class LibusbErrnoTest : public ::testing::TestWithParam<ErrnoCase>
{
};

TEST_P(LibusbErrnoTest, MapsToTheLibusb01Result)
{
    EXPECT_EQ(libusbErrorToErrno(GetParam().libusbResult), GetParam().expected);
}

// The expected values are Linux errno numbers written out, so a wrong constant cannot hide.
INSTANTIATE_TEST_SUITE_P(
    Errors, LibusbErrnoTest,
    ::testing::Values(ErrnoCase{LIBUSB_ERROR_TIMEOUT, -110}, ErrnoCase{LIBUSB_ERROR_PIPE, -32},
                      ErrnoCase{LIBUSB_ERROR_NO_DEVICE, -19}, ErrnoCase{LIBUSB_ERROR_IO, -5},
                      ErrnoCase{LIBUSB_ERROR_INVALID_PARAM, -22},
                      ErrnoCase{LIBUSB_ERROR_ACCESS, -13}, ErrnoCase{LIBUSB_ERROR_BUSY, -16},
                      ErrnoCase{LIBUSB_ERROR_NOT_FOUND, -2}, ErrnoCase{LIBUSB_ERROR_OVERFLOW, -75},
                      ErrnoCase{LIBUSB_ERROR_INTERRUPTED, -4}, ErrnoCase{LIBUSB_ERROR_NO_MEM, -12},
                      ErrnoCase{LIBUSB_ERROR_NOT_SUPPORTED, -38}, ErrnoCase{LIBUSB_ERROR_OTHER, -5},
                      ErrnoCase{-1000, -5}),
    caseName);

// Byte counts and success come through as they are.
INSTANTIATE_TEST_SUITE_P(Counts, LibusbErrnoTest,
                         ::testing::Values(ErrnoCase{0, 0}, ErrnoCase{1, 1}, ErrnoCase{64, 64}),
                         caseName);
} // namespace
