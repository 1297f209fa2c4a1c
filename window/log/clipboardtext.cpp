#include "window/log/clipboardtext.h"

namespace
{
// Plain text is UTF-8 for X11 and for Qt alike; the bare name is what pastes ask for.
const QStringList& textFormats()
{
    static const QStringList formats{QStringLiteral("text/plain;charset=utf-8"),
                                     QStringLiteral("text/plain")};
    return formats;
}
} // namespace

QStringList ClipboardText::formats() const
{
    return textFormats();
}

bool ClipboardText::hasFormat(const QString& mimeType) const
{
    return textFormats().contains(mimeType);
}

// Qt makes a QString of the bytes where one is asked for: the UTF-16 copy lives only as long
// as the paste.
QVariant ClipboardText::retrieveData(const QString& mimeType, QMetaType) const
{
    if (!hasFormat(mimeType))
        return {};
    return text_.result();
}
