/*
 * Lays out the device listings as aligned text columns. A first pass over the listings measures
 * the widest port path and state, and a second one pads each line to those widths.
 */
#include "terminal/devicelisttext.h"

#include "files/fileerror.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>

namespace
{

QString stateOf(const DeviceListing& listing)
{
    switch (listing.state) {
    case DeviceListing::State::Free:
        return QStringLiteral("free");
    case DeviceListing::State::Busy:
        return QStringLiteral("busy");
    case DeviceListing::State::Unavailable:
        break;
    }
    // Only an unavailable device gets here, the one state whose text depends on the error code;
    // missing access rights have a fixed wording.
    if (listing.error == -EACCES)
        return QStringLiteral("no access");
    return QStringLiteral("unavailable (%1)").arg(englishErrorReason(-listing.error));
}

} // namespace

QString deviceListText(const std::vector<DeviceListing>& listings)
{
    qsizetype portWidth = 0;
    qsizetype stateWidth = 0;
    for (const DeviceListing& listing : listings) {
        portWidth = std::max(portWidth, qsizetype(listing.device.portPath.size()));
        stateWidth = std::max(stateWidth, stateOf(listing).size());
    }
    QString text;
    for (const DeviceListing& listing : listings) {
        // A negative field width pads on the right, so these columns are left-aligned. Bus and
        // address are filled with zeros to three digits: 5 becomes 005.
        QString line = QStringLiteral("%1  bus %2 device %3  %4")
                           .arg(QString::fromStdString(listing.device.portPath), -int(portWidth))
                           .arg(listing.device.busNumber, 3, 10, QLatin1Char('0'))
                           .arg(listing.device.address, 3, 10, QLatin1Char('0'))
                           .arg(stateOf(listing), -int(stateWidth));
        if (!listing.serial.empty())
            line += QStringLiteral("  serial ") + QString::fromStdString(listing.serial);
        // Without a serial number the line would end in the padding of its state, which trimming
        // removes.
        text += line.trimmed() + u'\n';
    }
    return text;
}
