// A functor posted to a QThread's event loop and main() write one counter without a lock. Run
// under ThreadSanitizer this must be reported with this file in the stacks, although a queued
// functor's frames are in them: the rule that leaves out the hand-over of a functor's captures
// must not hide a race in its body.
#include <QCoreApplication>
#include <QThread>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QThread thread;
    QObject receiver;
    receiver.moveToThread(&thread);
    thread.start();
    auto* counter = new int(0);
    QMetaObject::invokeMethod(
        &receiver, [counter] { ++*counter; }, Qt::BlockingQueuedConnection);
    ++*counter;
    thread.quit();
    thread.wait();
    const int result = *counter;
    delete counter;
    return result == 2 ? 0 : 1;
}
