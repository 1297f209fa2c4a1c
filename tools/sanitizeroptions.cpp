// Sanitizer settings for every program that runs under umockdev's preload: the emulated
// device's hosts and its clients. Linked into each program directly: a sanitizer runtime only
// looks these up, so an archive would never pull them in.

// AddressSanitizer wants its runtime to be the first library loaded, but umockdev's preload must
// come before everything else.
extern "C" const char* __asan_default_options()
{
    return "verify_asan_link_order=0";
}

// ThreadSanitizer cannot see the ordering inside libraries built without it (GLib's thread
// start, libudev, libumockdev's worker); what it reports there is not this code's to mend.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libumockdev.so\nrace:libglib-2.0.so\nrace:libudev.so\n";
}
