/*
 * Ends a writer thread within a bounded wait, using closing and finished under the shared mutex.
 */
#include "files/writerthread.h"

void closeWriter(std::thread& thread, WriterSignals& writer, std::chrono::milliseconds wait,
                 const std::function<void()>& forget)
{
    std::unique_lock lock(writer.mutex);
    writer.closing = true;
    writer.wake.notify_one();
    const bool finished = writer.done.wait_for(lock, wait, [&] { return writer.finished; });
    if (!finished)
        forget();
    // The writer may need the mutex once more before it ends, so join must not hold it.
    lock.unlock();
    if (finished)
        thread.join();
    else
        thread.detach();
}
