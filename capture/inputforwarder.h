#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class UsbConnection;

// Sends what arrives on a descriptor (standard input) to the device, one byte at a time in the
// typed keys' exchange, on a thread of its own. Bytes go only while the device is polled: input
// that comes meanwhile waits in the descriptor, and a byte whose send found the device gone goes
// again once it is back. It reads nothing more after the end of the input.
class InputForwarder
{
public:
    InputForwarder(UsbConnection& connection, int input);
    ~InputForwarder();
    InputForwarder(const InputForwarder&) = delete;
    InputForwarder& operator=(const InputForwarder&) = delete;

    // Whether the device is polled now; called by the worker's thread.
    void setDeviceReady(bool ready);
    // Ends the thread, also while it waits for input or for the device; waits for a send in
    // progress.
    void stop();

private:
    void run();
    bool waitForInput();
    // False when stopped first.
    bool send(unsigned char byte);

    UsbConnection& connection_;
    const int input_;
    int wakeUp_[2] = {-1, -1}; // written to stop a wait for input
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
