// Sanitizer settings, linked into every program and test program: a sanitizer runtime only looks
// these up, so they take effect only in a -DQUELLON_SANITIZE build.

// AddressSanitizer wants its runtime to be the first library loaded, but umockdev's preload must
// come before everything else in the programs that drive the emulated device.
extern "C" const char* __asan_default_options()
{
    return "verify_asan_link_order=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

// Qt, GLib, libudev, libusb and libumockdev are built without ThreadSanitizer: what they read and
// write through intercepted calls (memcpy, free, ...) is not reported, but their locks and thread
// starts still order our code. Races between accesses in our code are all reported, also on
// threads that Qt starts; a rule that names a library would hide those, as every QThread's stack
// begins in libQt6Core.
extern "C" const char* __tsan_default_options()
{
    // QProcess's child runs a little of Qt before its exec, which ThreadSanitizer would end.
    return "ignore_noninstrumented_modules=1:die_after_fork=0";
}

// Qt's QMutex waits on futexes, which ThreadSanitizer does not see, so a functor posted to another
// thread's event queue looks unordered against the copy of its captures. Only reports whose top
// frame is that copy are left out; a race inside a slot's body is still reported. The frame is
// matched by the class's own name: optimised builds (clang's and gcc's) inline the constructor and
// name it without its namespace (tests/sanitizers/handover.cpp).
extern "C" const char* __tsan_default_suppressions()
{
    return "race_top:QFunctorSlotObject\n";
}

// libdbus keeps what it read on Qt's D-Bus thread to the end, which LeakSanitizer reports after
// every run under X (xcb). The rule names that library and nothing else: a leak on any thread of
// ours is still reported (tests/sanitizers/leakingthread.cpp).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
