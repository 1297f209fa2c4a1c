// A thread posts a functor to main()'s event loop, as the worker hands its batches to the window:
// the functor's captures are written on that thread (in QFunctorSlotObject's constructor) and read
// on main()'s. Qt orders the two through its own futex-based locks, which ThreadSanitizer does not
// see; the one hand-over it can see, the write that wakes main()'s event loop, is not made when
// that loop is awake already, as it is here. Without the rule in cmake/sanitizeroptions.cpp this
// is reported as a race; with it nothing is, and the rule is listed as matched.
#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Wakes main()'s event loop before the other thread posts.
    QMetaObject::invokeMethod(
        &application, [] {}, Qt::QueuedConnection);
    int ran = 0;
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        QMetaObject::invokeMethod(
            &application, [&ran] { ++ran; }, Qt::QueuedConnection);
        // Relaxed: main() waits for it without an order that ThreadSanitizer would see.
        posted.store(true, std::memory_order_relaxed);
    });
    while (!posted.load(std::memory_order_relaxed)) {
    }
    QTimer::singleShot(100, &application, &QCoreApplication::quit);
    QCoreApplication::exec();
    poster.join();
    return ran == 1 ? 0 : 1;
}
