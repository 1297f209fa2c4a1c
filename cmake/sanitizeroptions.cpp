// Sanitizer settings, linked into every program and test program: a sanitizer runtime only looks
// these up, so they take effect only in a -DQUELLON_SANITIZE build.

// AddressSanitizer wants its runtime to be the first library loaded, but umockdev's preload must
// come before everything else in the programs that drive the emulated device.
extern "C" const char* __asan_default_options()
{
    return "verify_asan_link_order=0";
}

// ThreadSanitizer cannot see the ordering inside libraries built without it (Qt's thread pool,
// wait conditions and event posting, GLib's thread start, libudev, libumockdev's worker); what it
// reports there is not this code's to mend.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\n"
           "race:libumockdev.so\nrace:libglib-2.0.so\nrace:libudev.so\n";
}
