// A QThread of ours and main() write one counter without a lock. Run under ThreadSanitizer, this
// must be reported with this file in the stacks; if it is not, the sanitizer settings hide races
// on our own threads.
#include <QThread>

namespace
{
class RacingThread : public QThread
{
public:
    explicit RacingThread(int& counter) : counter_(counter) {}

protected:
    void run() override { ++counter_; }

private:
    int& counter_;
};
} // namespace

int main()
{
    auto* counter = new int(0);
    RacingThread thread(*counter);
    thread.start();
    ++*counter;
    thread.wait();
    const int result = *counter;
    delete counter;
    return result == 2 ? 0 : 1;
}
