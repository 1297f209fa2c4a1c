#pragma once

#include "device/devicelisting.h"

#include <QString>
#include <vector>

// The lines --list-devices prints, one a device, in columns:
//   1-1.2  bus 001 device 005  free  serial QD-0001
// port path, bus and address, free / busy / no access / unavailable (reason), and the serial
// number where the device has one.
QString deviceListText(const std::vector<DeviceListing>& listings);
