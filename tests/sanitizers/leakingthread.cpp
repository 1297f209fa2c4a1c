// A QThread of ours loses the only pointer to what it allocated. Run under LeakSanitizer this must
// be reported with this file in the stack: the rules that leave out what libdbus keeps on Qt's
// D-Bus thread must not hide a leak on a thread of ours.
#include <QThread>
#include <cstdio>

namespace
{
class LeakingThread : public QThread
{
protected:
    void run() override
    {
        auto* lost = new char[4096];
        std::snprintf(lost, 4096, "lost");
        std::printf("%s\n", lost);
        lost = nullptr;
    }
};
} // namespace

int main()
{
    LeakingThread thread;
    thread.start();
    thread.wait();
    return 0;
}
