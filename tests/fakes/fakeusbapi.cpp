/*
 * Plays a USB library by choosing an answer for each call and writing the call down. Calls other
 * than bulkRead() go through answer(), which picks the result, appends to calls_ and wakes
 * waitFor(); bulkRead() repeats those steps because it also hands out bytes. A queued result comes
 * before the state of the handle, which is live while the generation it was opened in is still the
 * current one. One non-recursive mutex guards the shared state, so a method that holds it must not
 * call one that takes it.
 */
#include "tests/fakes/fakeusbapi.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace
{
// A handle is a counter value cast to a pointer and must not be dereferenced. Null gives 0, which
// no opened handle has, since nextHandle_ starts at 1.
std::uintptr_t idOf(UsbDevHandle* handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}
} // namespace

UsbDevice FakeUsbApi::device(std::uint16_t vendor, std::uint16_t product, std::uint8_t bus,
                             std::uint8_t address)
{
    UsbDevice device;
    device.busNumber = bus;
    device.address = address;
    device.idVendor = vendor;
    device.idProduct = product;
    return device;
}

void FakeUsbApi::setBusses(std::vector<UsbBus> busses)
{
    std::lock_guard lock(mutex_);
    busses_ = std::move(busses);
    // Raised on each change, even if the same device comes back: a handle opened at generation 1
    // is no longer live once another plug() has made it 2.
    ++generation_;
}

void FakeUsbApi::plug(const UsbDevice& device)
{
    setBusses({UsbBus{device.busNumber, {device}}});
}

void FakeUsbApi::unplug()
{
    setBusses({});
}

void FakeUsbApi::pushResult(Op op, int result)
{
    std::lock_guard lock(mutex_);
    // Results are used up one per call, oldest first: with -EBUSY queued once for ClaimInterface,
    // the next claim fails and the one after it succeeds on a live handle.
    queued_[op].push_back({result, {}});
}

void FakeUsbApi::pushRead(const std::string& bytes)
{
    std::lock_guard lock(mutex_);
    queued_[Op::BulkRead].push_back({static_cast<int>(bytes.size()), bytes});
}

void FakeUsbApi::setStreaming(const std::string& block)
{
    std::lock_guard lock(mutex_);
    streaming_ = block;
}

void FakeUsbApi::setReadTimeoutDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    readTimeoutDelay_ = delay;
}

void FakeUsbApi::setReadHook(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    readHook_ = std::move(hook);
}

std::vector<FakeUsbApi::Call> FakeUsbApi::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<FakeUsbApi::Call> FakeUsbApi::calls(Op op) const
{
    std::vector<Call> matching;
    for (const Call& call : calls())
        if (call.op == op)
            matching.push_back(call);
    return matching;
}

int FakeUsbApi::count(Op op) const
{
    return static_cast<int>(calls(op).size());
}

std::string FakeUsbApi::bytesTaken() const
{
    std::string bytes;
    for (const Call& call : calls(Op::BulkWrite)) {
        if (call.result > 0)
            bytes += call.data;
    }
    return bytes;
}

std::vector<std::uintptr_t> FakeUsbApi::openHandles() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::uintptr_t> handles;
    for (const auto& [handle, generation] : handleGeneration_)
        handles.push_back(handle);
    return handles;
}

bool FakeUsbApi::waitFor(const std::function<bool(const std::vector<Call>&)>& pred,
                         std::chrono::milliseconds timeout) const
{
    // pred runs with the mutex held, so it must look only at the list it is given; calls() or
    // count() would deadlock there. Calls recorded before the wait count too.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return pred(calls_); });
}

bool FakeUsbApi::isLiveLocked(std::uintptr_t handle) const
{
    // The caller holds mutex_. A handle that was closed or never opened isn't found, and so isn't
    // live.
    auto found = handleGeneration_.find(handle);
    return found != handleGeneration_.end() && found->second == generation_;
}

int FakeUsbApi::answer(Op op, UsbDevHandle* handle, std::vector<int> args, int fallback,
                       std::string data)
{
    std::lock_guard lock(mutex_);
    const std::uintptr_t id = idOf(handle);
    int result = fallback;
    auto& queue = queued_[op];
    // Tested before the queue, so a stopped transfer leaves its queued result in place. Close and
    // the other calls still get their usual answers.
    if (transfersStopped_ && (op == Op::ControlMsg || op == Op::BulkWrite)) {
        result = -EINTR;
    } else if (!queue.empty()) {
        result = queue.front().result;
        queue.pop_front();
    } else if (handle && op != Op::Close && !isLiveLocked(id)) {
        // Closing always succeeds, as libusb_close does, also for a handle of an unplugged device.
        result = -ENODEV;
    }
    calls_.push_back({op, id, std::move(args), std::move(data), result});
    changed_.notify_all();
    return result;
}

int FakeUsbApi::init()
{
    return answer(Op::Init, nullptr, {}, 0);
}

int FakeUsbApi::findBusses()
{
    return answer(Op::FindBusses, nullptr, {}, 0);
}

int FakeUsbApi::findDevices()
{
    return answer(Op::FindDevices, nullptr, {}, 0);
}

std::vector<UsbBus> FakeUsbApi::getBusses()
{
    answer(Op::GetBusses, nullptr, {}, 0);
    std::lock_guard lock(mutex_);
    return busses_;
}

int FakeUsbApi::open(const UsbDevice& device, UsbDevHandle*& handle)
{
    handle = nullptr;
    const int result = answer(Op::Open, nullptr, {device.busNumber, device.address}, 0);
    if (result < 0)
        return result;
    // The device isn't looked up in busses_; a test that wants open to fail queues an error for
    // it.
    std::lock_guard lock(mutex_);
    const std::uintptr_t id = nextHandle_++;
    handleGeneration_[id] = generation_;
    handle = reinterpret_cast<UsbDevHandle*>(id);
    calls_.back().handle = id;
    return 0;
}

int FakeUsbApi::close(UsbDevHandle* handle)
{
    std::unique_lock lock(mutex_);
    const bool known = handleGeneration_.count(idOf(handle)) != 0;
    // answer() takes the mutex itself. A second close of the same handle finds it unknown and gets
    // -EINVAL, while a close that fails by a queued error leaves the handle in openHandles().
    lock.unlock();
    const int result = answer(Op::Close, handle, {}, known ? 0 : -EINVAL);
    if (result == 0) {
        std::lock_guard relock(mutex_);
        handleGeneration_.erase(idOf(handle));
    }
    return result;
}

int FakeUsbApi::setConfiguration(UsbDevHandle* handle, int configuration)
{
    return answer(Op::SetConfiguration, handle, {configuration}, 0);
}

int FakeUsbApi::claimInterface(UsbDevHandle* handle, int interface)
{
    return answer(Op::ClaimInterface, handle, {interface}, 0);
}

int FakeUsbApi::releaseInterface(UsbDevHandle* handle, int interface)
{
    return answer(Op::ReleaseInterface, handle, {interface}, 0);
}

int FakeUsbApi::controlMsg(UsbDevHandle* handle, int requestType, int request, int value, int index,
                           char*, int size, int timeoutMs)
{
    return answer(Op::ControlMsg, handle, {requestType, request, value, index, size, timeoutMs}, 0);
}

int FakeUsbApi::bulkRead(UsbDevHandle* handle, int endpoint, char* bytes, int size, int timeoutMs)
{
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock but run without it, so the hook may call the fake, for example
        // unplug(), and this same read already sees the change.
        hook = readHook_;
    }
    if (hook)
        hook();

    std::unique_lock lock(mutex_);
    const std::uintptr_t id = idOf(handle);
    // The read times out unless a case below applies. The handle is tested before streaming, so
    // unplug() ends a stream with -ENODEV.
    Scripted scripted{-ETIMEDOUT, {}};
    auto& queue = queued_[Op::BulkRead];
    if (transfersStopped_) {
        scripted.result = -EINTR;
    } else if (!queue.empty()) {
        scripted = queue.front();
        queue.pop_front();
    } else if (!isLiveLocked(id)) {
        scripted.result = -ENODEV;
    } else if (!streaming_.empty()) {
        scripted = {static_cast<int>(streaming_.size()), streaming_};
    }
    const int copied = std::min<int>(size, static_cast<int>(scripted.bytes.size()));
    std::memcpy(bytes, scripted.bytes.data(), static_cast<size_t>(copied));
    calls_.push_back({Op::BulkRead,
                      id,
                      {endpoint, size, timeoutMs},
                      scripted.bytes.substr(0, static_cast<size_t>(copied)),
                      scripted.result});
    changed_.notify_all();
    const auto delay = readTimeoutDelay_;
    // Sleeping with the mutex held would block the calls of other threads for the whole delay. The
    // read is already recorded, so waitFor() can see it before the delay ends.
    lock.unlock();

    if (scripted.result == -ETIMEDOUT && delay.count() > 0)
        std::this_thread::sleep_for(delay);
    return scripted.result;
}

int FakeUsbApi::bulkWrite(UsbDevHandle* handle, int endpoint, const char* bytes, int size,
                          int timeoutMs)
{
    return answer(Op::BulkWrite, handle, {endpoint, size, timeoutMs}, size,
                  std::string(bytes, static_cast<size_t>(size)));
}

int FakeUsbApi::clearHalt(UsbDevHandle* handle, unsigned endpoint)
{
    return answer(Op::ClearHalt, handle, {static_cast<int>(endpoint)}, 0);
}

int FakeUsbApi::reset(UsbDevHandle* handle)
{
    return answer(Op::Reset, handle, {}, 0);
}

void FakeUsbApi::stopTransfers()
{
    {
        std::lock_guard lock(mutex_);
        // Set before the call is recorded, so whoever sees StopTransfers in calls() knows that
        // later transfers fail. Nothing clears it again.
        transfersStopped_ = true;
    }
    answer(Op::StopTransfers, nullptr, {}, 0);
}
