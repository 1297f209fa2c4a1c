#pragma once

#include "send/sendoutcome.h"
#include "send/sendqueue.h"

#include <QByteArray>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class UsbConnection;

// Sends commands, then what arrives on a descriptor (standard input), to the device through the
// typed keys' send queue and exchange, one byte at a time, on a thread of its own. The commands go
// each time the device is taken, a replugged board having started afresh, and whatever of the
// input is still to go waits behind them. Input is read only while the device is polled: what
// comes meanwhile waits in the descriptor, and the bytes a send found the device gone for go
// again once it is back. After the end of the input only the commands go.
class InputForwarder
{
public:
    InputForwarder(UsbConnection& connection, int input, QByteArray commands = {});
    ~InputForwarder();
    InputForwarder(const InputForwarder&) = delete;
    InputForwarder& operator=(const InputForwarder&) = delete;

    // True each time the device has been taken and is polled from then on, false when it is
    // lost; called by the worker's thread.
    void setDeviceReady(bool ready);
    // Ends the thread, also while it waits for input, for the device or for a send; nothing more
    // goes to the device after the byte being sent.
    void stop();

private:
    void run();
    // Waits until the device is polled; after a new taking the commands are due again. False
    // when stopped first.
    bool waitForDevice();
    // Reads what the input has, waiting for it until the device is taken or lost meanwhile.
    void readInput();
    // Gives the bytes to the queue and takes off what the device took, or was too slow to take;
    // false when stopped first.
    bool send(QByteArray& bytes);
    void sent(const SendOutcome& outcome);
    void wakeUp();

    const int input_;
    const QByteArray commands_;
    // Touched only by the forwarder's thread.
    QByteArray commandsLeft_;
    QByteArray inputLeft_;
    bool inputEnded_ = false;
    unsigned takingsServed_ = 0;

    int wakeUp_[2] = {-1, -1}; // written to end a wait for input
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    unsigned takings_ = 0;
    bool stopping_ = false;
    std::optional<SendOutcome> outcome_; // of the bytes given to the queue last
    std::thread thread_;
    // Last, so that its thread, which reports to the members above, ends before they go.
    SendQueue queue_;
};
