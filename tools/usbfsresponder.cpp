#include "tools/usbfsresponder.h"

#include "device/usbdeviceconstants.h"
#include "tools/devicebehaviour.h"
#include "tools/usbfsarguments.h"
#include "tools/wirerecord.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <utility>

using namespace quellon;
using namespace usbfsarguments;

namespace
{

// What a current kernel reports; REAP_AFTER_DISCONNECT lets libusb collect the transfers an
// unplug ended.
constexpr std::uint32_t kCapabilities = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                        USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                        USBDEVFS_CAP_REAP_AFTER_DISCONNECT;

// libusb reaps whenever poll() says the node is ready, and a plain file always is: an empty
// reap answered at once would make the client spin.
constexpr guint kEmptyReapDelayMs = 1;
// How often a held reset looks whether it may end.
constexpr guint kHeldResetCheckMs = 2;

// An answer that waits on umockdev's worker thread: whose it is.
struct Deferred {
    UsbfsResponder* responder;
    UMockdevIoctlClient* client;
};

} // namespace

UMockdevIoctlBase* UsbfsResponder::newHandler(DeviceBehaviour& device, WireRecord& record)
{
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    auto* responder = new UsbfsResponder(device, record, handler);
    // umockdev hands the handler to its thread through GLib's locks, which ThreadSanitizer does
    // not see; every request takes this mutex first, so releasing it here orders what this thread
    // set up so far (the responder, the device's behaviour, the record) before the first request.
    {
        std::lock_guard published(responder->mutex_);
    }
    g_object_set_data_full(G_OBJECT(handler), "quellon-responder", responder,
                           [](gpointer data) { delete static_cast<UsbfsResponder*>(data); });
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(onIoctl), responder);
    return handler;
}

UsbfsResponder* UsbfsResponder::of(UMockdevIoctlBase* handler)
{
    return static_cast<UsbfsResponder*>(g_object_get_data(G_OBJECT(handler), "quellon-responder"));
}

void UsbfsResponder::shutDown(UMockdevIoctlBase* handler)
{
    UsbfsResponder* self = of(handler);
    std::lock_guard lock(self->mutex_);
    self->closed_ = true;
    for (auto& [source, client] : self->deferred_) {
        if (umockdev_ioctl_client_get_connected(client))
            umockdev_ioctl_client_complete(client, -1, ENODEV);
        g_source_destroy(source);
        g_source_unref(source);
    }
    self->deferred_.clear();
    for (auto& [client, handle] : self->handles_)
        self->release(client, handle);
    self->handles_.clear();
}

bool UsbfsResponder::interfaceClaimed(UMockdevIoctlBase* handler)
{
    UsbfsResponder* self = of(handler);
    std::lock_guard lock(self->mutex_);
    // A handle closed since the last request has let its claim go.
    self->forgetClosedHandles();
    return self->claims_.heldByAHandle();
}

UsbfsResponder::UsbfsResponder(DeviceBehaviour& device, WireRecord& record,
                               UMockdevIoctlBase* handler)
    : device_(device), record_(record), handler_(handler), claims_(device)
{
}

gboolean UsbfsResponder::onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self)
{
    auto* responder = static_cast<UsbfsResponder*>(self);
    std::lock_guard lock(responder->mutex_);
    if (responder->closed_) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    responder->forgetClosedHandles();
    Handle& handle = responder->handleOf(client);
    responder->answer(client, handle, umockdev_ioctl_client_get_request(client));
    return TRUE;
}

void UsbfsResponder::answer(UMockdevIoctlClient* client, Handle& handle, unsigned long request)
{
    // The kernel lets a handle reap what an unplug ended; every other request fails.
    if (request == USBDEVFS_REAPURBNDELAY || request == USBDEVFS_REAPURB) {
        reap(client, handle);
        return;
    }
    if (!present(handle)) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    switch (request) {
    case USBDEVFS_SUBMITURB:
        submit(client, handle);
        return;
    case USBDEVFS_DISCARDURB:
        discard(client, handle);
        return;
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client),
                                                              0, sizeof kCapabilities, nullptr);
        std::memcpy(data->data, &kCapabilities, sizeof kCapabilities);
        umockdev_ioctl_data_unref(data);
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    case USBDEVFS_RESET:
        record(handle, WireEvent::Kind::Reset, 0);
        // The kernel's reset call returns once the device is back; a held one is slow to return.
        if (device_.resetsHeld())
            defer(client, kHeldResetCheckMs, onHeldResetDue);
        else
            finishReset(client, handle);
        return;
    default:
        answerSetting(client, handle, request);
    }
}

void UsbfsResponder::answerSetting(UMockdevIoctlClient* client, const Handle& handle,
                                   unsigned long request)
{
    using Kind = WireEvent::Kind;
    const bool claim = request == USBDEVFS_CLAIMINTERFACE || request == USBDEVFS_DISCONNECT_CLAIM;
    // Each argument is an unsigned int, or a struct that starts with one.
    const std::optional<unsigned> value = uintArgument(
        client, request == USBDEVFS_DISCONNECT_CLAIM ? sizeof(usbdevfs_disconnect_claim)
                                                     : sizeof(unsigned));
    int error = 0;
    if (request == USBDEVFS_SETCONFIGURATION && value) {
        record(handle, Kind::SetConfiguration, 0, int(*value));
        // The kernel does not touch a configuration while an interface of it is claimed.
        error = int(*value) != kConfiguration ? EINVAL : claims_.heldByAnother(client) ? EBUSY : 0;
    } else if ((claim || request == USBDEVFS_RELEASEINTERFACE) && value) {
        record(handle, claim ? Kind::ClaimInterface : Kind::ReleaseInterface, 0, int(*value));
        if (int(*value) != kInterface)
            error = ENOENT;
        else if (!claim)
            claims_.release(client);
        else if (!claims_.claim(client, handle.deviceNumber))
            error = EBUSY;
    } else if (request == USBDEVFS_CLEAR_HALT && value) {
        record(handle, Kind::ClearHalt, int(*value));
        device_.clearHalt(int(*value));
    } else {
        if (unknownRequests_.insert(request).second)
            std::fprintf(stderr, "emulated device: no answer to usbfs ioctl 0x%lx\n", request);
        error = value ? ENOTTY : EFAULT;
    }
    umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
}

void UsbfsResponder::submit(UMockdevIoctlClient* client, Handle& handle)
{
    UMockdevIoctlData* data = resolveUrb(client);
    if (!data) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    const usbdevfs_urb* urb = urbOf(data);
    const auto* bytes = static_cast<const std::uint8_t*>(urb->buffer);
    const bool control =
        urb->endpoint == 0 && urb->type == USBDEVFS_URB_TYPE_CONTROL && urb->buffer_length >= 8;
    const bool bulk = urb->type == USBDEVFS_URB_TYPE_BULK &&
                      (urb->endpoint == kEndpointIn || urb->endpoint == kEndpointOut);
    if (!control && !bulk) {
        umockdev_ioctl_data_unref(data);
        umockdev_ioctl_client_complete(client, -1, ENOENT);
        return;
    }

    Urb accepted{data, std::chrono::steady_clock::now(), {}, std::nullopt};
    WireEvent event{.kind = WireEvent::Kind::Control, .deviceNumber = handle.deviceNumber};
    if (control) {
        accepted.setup = {bytes[0], bytes[1], little16(bytes + 2), little16(bytes + 4),
                          little16(bytes + 6)};
        event.setup = accepted.setup;
    } else if (urb->endpoint == kEndpointOut) {
        event.kind = WireEvent::Kind::BulkOut;
        event.endpoint = kEndpointOut;
        event.bytes.assign(bytes, bytes + urb->buffer_length);
        accepted.completion = Completion{0, event.bytes};
    }
    const bool read = urb->endpoint == kEndpointIn;
    handle.urbs.push_back(std::move(accepted));
    if (!read)
        record_.add(event);
    // The device answers at once what it can, well within the key's 1 ms time-out: a discard
    // that comes later finds the transfer done, as the kernel would.
    settle(handle);
    umockdev_ioctl_client_complete(client, 0, 0);
    if (event.kind == WireEvent::Kind::BulkOut)
        device_.received(event.bytes);
}

void UsbfsResponder::discard(UMockdevIoctlClient* client, Handle& handle)
{
    // The argument is the URB's address in the client, as it was submitted.
    gulong address = 0;
    std::memcpy(&address, umockdev_ioctl_client_get_arg(client)->data, sizeof address);
    for (Urb& urb : handle.urbs) {
        if (urb.data->client_addr != address || urb.completion)
            continue;
        // The host's cancel does not reach it: libusb takes EINVAL for "about to complete".
        if (device_.transfersNeverEnd())
            break;
        // A discarded URB completes with -ENOENT, keeping its actual length.
        urb.completion = Completion{-ENOENT, {}};
        WireEvent event{.kind = WireEvent::Kind::Cancelled,
                        .deviceNumber = handle.deviceNumber,
                        .endpoint = urbOf(urb.data)->endpoint,
                        .setup = urb.setup};
        event.waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - urb.submitted);
        record_.add(std::move(event));
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    // Not pending (already completed, or never submitted): the kernel says EINVAL.
    umockdev_ioctl_client_complete(client, -1, EINVAL);
}

void UsbfsResponder::reap(UMockdevIoctlClient* client, Handle& handle)
{
    if (reapCompleted(client, handle)) {
        handle.reaping = true;
        return;
    }
    // The empty reap that ends a run of reaps goes back at once: libusb stops reaping then.
    if (std::exchange(handle.reaping, false)) {
        umockdev_ioctl_client_complete(client, -1, emptyReapError(handle));
        return;
    }
    defer(client, kEmptyReapDelayMs, onEmptyReapDue);
}

void UsbfsResponder::defer(UMockdevIoctlClient* client, guint intervalMs, GSourceFunc due)
{
    // The closure holds the handler, and with it this responder, until the source is gone.
    auto* closure = new Deferred{this, client};
    g_object_ref(client);
    g_object_ref(handler_);
    GSource* source = g_timeout_source_new(intervalMs);
    g_source_set_callback(source, due, closure, [](gpointer data) {
        auto* deferred = static_cast<Deferred*>(data);
        g_object_unref(deferred->client);
        g_object_unref(deferred->responder->handler_);
        delete deferred;
    });
    deferred_.emplace(source, client);
    g_source_attach(source, g_main_context_get_thread_default());
}

gboolean UsbfsResponder::onEmptyReapDue(gpointer closure)
{
    auto* due = static_cast<Deferred*>(closure);
    UsbfsResponder* self = due->responder;
    std::lock_guard lock(self->mutex_);
    GSource* source = g_main_current_source();
    if (self->closed_ || self->deferred_.erase(source) == 0)
        return G_SOURCE_REMOVE;
    g_source_unref(source);
    if (!umockdev_ioctl_client_get_connected(due->client))
        return G_SOURCE_REMOVE;
    Handle& handle = self->handleOf(due->client);
    if (!self->reapCompleted(due->client, handle))
        umockdev_ioctl_client_complete(due->client, -1, self->emptyReapError(handle));
    return G_SOURCE_REMOVE;
}

gboolean UsbfsResponder::onHeldResetDue(gpointer closure)
{
    auto* due = static_cast<Deferred*>(closure);
    UsbfsResponder* self = due->responder;
    std::lock_guard lock(self->mutex_);
    GSource* source = g_main_current_source();
    if (self->closed_ || !self->deferred_.contains(source))
        return G_SOURCE_REMOVE;
    const bool connected = umockdev_ioctl_client_get_connected(due->client);
    Handle* handle = connected ? &self->handleOf(due->client) : nullptr;
    // An unplug ends the reset at once, with ENODEV.
    if (handle && self->device_.resetsHeld() && self->present(*handle))
        return G_SOURCE_CONTINUE;
    self->deferred_.erase(source);
    g_source_unref(source);
    if (handle)
        self->finishReset(due->client, *handle);
    return G_SOURCE_REMOVE;
}

void UsbfsResponder::finishReset(UMockdevIoctlClient* client, const Handle& handle)
{
    if (!present(handle)) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    device_.reset();
    umockdev_ioctl_client_complete(client, 0, 0);
}

bool UsbfsResponder::reapCompleted(UMockdevIoctlClient* client, Handle& handle)
{
    settle(handle);
    auto done = std::find_if(handle.urbs.begin(), handle.urbs.end(),
                             [](const Urb& urb) { return urb.completion.has_value(); });
    if (done == handle.urbs.end())
        return false;
    usbdevfs_urb* urb = urbOf(done->data);
    const Completion& completion = *done->completion;
    urb->status = completion.status;
    urb->actual_length = int(completion.bytes.size());
    if (urb->endpoint == kEndpointIn && !completion.bytes.empty())
        std::memcpy(urb->buffer, completion.bytes.data(), completion.bytes.size());
    // Hand the client its own URB pointer back; umockdev writes the URB out on completion.
    UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client),
                                                             0, sizeof(void*), nullptr);
    umockdev_ioctl_data_set_ptr(pointer, 0, done->data);
    umockdev_ioctl_client_complete(client, 0, 0);
    umockdev_ioctl_data_unref(pointer);
    umockdev_ioctl_data_unref(done->data);
    handle.urbs.erase(done);
    return true;
}

void UsbfsResponder::settle(Handle& handle)
{
    if (device_.transfersNeverEnd())
        return;
    const bool connected = present(handle);
    for (Urb& urb : handle.urbs) {
        if (urb.completion)
            continue;
        const usbdevfs_urb* raw = urbOf(urb.data);
        if (!connected) {
            // An unplug ends every transfer in flight with -ESHUTDOWN.
            urb.completion = Completion{-ESHUTDOWN, {}};
        } else if (raw->endpoint == 0) {
            if (const std::optional<int> status = device_.answerControl(urb.setup))
                urb.completion = Completion{*status, {}};
        } else if (auto in = device_.answerIn(std::size_t(raw->buffer_length))) {
            if (!in->bytes.empty())
                record_.add({.kind = WireEvent::Kind::BulkIn,
                             .deviceNumber = handle.deviceNumber,
                             .endpoint = kEndpointIn,
                             .bytes = in->bytes});
            urb.completion = Completion{in->status, std::move(in->bytes)};
        }
    }
}

void UsbfsResponder::record(const Handle& handle, WireEvent::Kind kind, int endpoint, int number)
{
    record_.add({.kind = kind,
                 .deviceNumber = handle.deviceNumber,
                 .endpoint = endpoint,
                 .number = number});
}

UsbfsResponder::Handle& UsbfsResponder::handleOf(UMockdevIoctlClient* client)
{
    auto found = handles_.find(client);
    if (found != handles_.end())
        return found->second;
    g_object_ref(client);
    Handle& handle = handles_[client];
    handle.deviceNumber = deviceNumberOf(client);
    return handle;
}

void UsbfsResponder::forgetClosedHandles()
{
    for (auto it = handles_.begin(); it != handles_.end();) {
        if (umockdev_ioctl_client_get_connected(it->first)) {
            ++it;
            continue;
        }
        release(it->first, it->second);
        it = handles_.erase(it);
    }
}

void UsbfsResponder::release(UMockdevIoctlClient* client, Handle& handle)
{
    claims_.release(client);
    for (Urb& urb : handle.urbs)
        umockdev_ioctl_data_unref(urb.data);
    g_object_unref(client);
}

int UsbfsResponder::emptyReapError(const Handle& handle) const
{
    // ENODEV would tell libusb that the device is gone, and it would end the pending transfers.
    const bool gone = !present(handle) && !device_.transfersNeverEnd();
    return gone ? ENODEV : EAGAIN;
}

bool UsbfsResponder::present(const Handle& handle) const
{
    return device_.present() == handle.deviceNumber;
}
