#pragma once

#include <QString>

// What the worker may ask of the window besides the log. All are called from the worker thread.
class WindowServices
{
public:
    virtual ~WindowServices() = default;
    virtual void setStatusText(const QString& text) = 0;
    virtual bool isHexMode() const = 0;
    // Whether the device's echo edits the log's open line (terminal keys): a pause inside that
    // line then adds no separator, which would end it.
    virtual bool isLineEditing() const { return false; }
    // Shows a failed poll request when its tone could not be played.
    virtual void flashStatus() = 0;
    // The port path of the device polled from now on ("1-1.2"); empty when it is lost.
    virtual void setPolledDevice(const QString& /*port*/) {}
};
