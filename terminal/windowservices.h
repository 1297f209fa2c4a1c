#pragma once

#include <QString>

// What the worker may ask of the window besides the log. Both are called from the worker thread.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    virtual void setStatusText(const QString& text) = 0;
    virtual bool isHexMode() const = 0;
};
