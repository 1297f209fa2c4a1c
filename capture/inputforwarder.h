#pragma once

#include "send/sendoutcome.h"
#include "send/sendqueue.h"

#include <QByteArray>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class UsbConnection;

// Sends what arrives on a descriptor (standard input) to the device through the typed keys' send
// queue and exchange, one byte at a time, on a thread of its own. Input is read only while the
// device is polled: what comes meanwhile waits in the descriptor, and the bytes a send found the
// device gone for go again once it is back. It reads nothing more after the end of the input.
class InputForwarder
{
public:
    InputForwarder(UsbConnection& connection, int input);
    ~InputForwarder();
    InputForwarder(const InputForwarder&) = delete;
    InputForwarder& operator=(const InputForwarder&) = delete;

    // Whether the device is polled now; called by the worker's thread.
    void setDeviceReady(bool ready);
    // Ends the thread, also while it waits for input, for the device or for a send; nothing more
    // goes to the device after the byte being sent.
    void stop();

private:
    void run();
    bool waitForInput();
    // False when stopped first.
    bool send(QByteArray bytes);
    void sent(const SendOutcome& outcome);

    const int input_;
    int wakeUp_[2] = {-1, -1}; // written to stop a wait for input
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    bool stopping_ = false;
    std::optional<SendOutcome> outcome_; // of the bytes given to the queue last
    std::thread thread_;
    // Last, so that its thread, which reports to the members above, ends before they go.
    SendQueue queue_;
};
