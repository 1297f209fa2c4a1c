#pragma once

#include "tools/emulateddevice.h"

#include <gtest/gtest.h>

// Base of every test against the emulated device: without umockdev's preload in this process
// libusb would see the real system, so such a test skips and says why. Fixtures set up in
// setUpPreloaded(), which runs only when the preload is there.
class PreloadedTest : public testing::Test
{
protected:
    void SetUp() final
    {
        if (!EmulatedDevice::preloadActive())
            GTEST_SKIP() << "umockdev's preload " << EmulatedDevice::kPreloadLibrary
                         << " is not loaded, so libusb would see the real system: run under "
                            "umockdev-wrapper (Debian packages umockdev, libumockdev0)";
        setUpPreloaded();
    }

    virtual void setUpPreloaded() {}
};
