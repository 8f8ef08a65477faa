#pragma once

#include <map>
#include <string>
#include <string_view>

namespace telvix::serial {

// udev's properties of one device, by key ("ID_VENDOR_ID" -> "0403").
using UdevProperties = std::map<std::string, std::string, std::less<>>;

// What tells the device behind a port apart from others, so that it can be found again under
// another name after it was unplugged and plugged in again (ttyUSB0 coming back as ttyUSB1).
//   a USB adapter        its vendor and product ids, and its serial number where it has one;
//   other hardware       where it sits (udev's ID_PATH, e.g. "pci-0000:00:16.3");
//   a path as given      the path itself (a symbolic link, the end of a socat pair), for a
//                        device that udev does not know.
struct DeviceIdentity {
    std::string vendorId;   // "0403", empty when not a USB device
    std::string productId;  // "6001"
    std::string serial;     // "A50285BI", empty when the adapter has none
    std::string model;      // readable: "FT232R USB UART"
    std::string idPath;     // "pci-0000:00:14.0-usb-0:2:1.0"
    std::string path;       // only for a given path: "/tmp/telvix-link"

    bool IsUsb() const { return !vendorId.empty() && !productId.empty(); }
    bool IsGivenPath() const { return !path.empty(); }
    // A pseudo-terminal (/dev/pts/N: the demo module's, a socat end): its name passes to the
    // next terminal opened once it is closed, so it does not name the same device again.
    bool IsTemporaryTerminal() const { return path.starts_with("/dev/pts/"); }

    // "0403:6001", or empty for other devices.
    std::string VendorProduct() const;
    // For people: "FT232R USB UART (A50285BI)", "USB Serial", the ID_PATH, the given path.
    std::string Description() const;

    // Whether `other` is the same device: the same ids (and serial number) for a USB adapter,
    // wherever it is plugged in; the same place for other hardware; the same given path. An
    // adapter without a serial number matches any adapter of its make, as the only way to find
    // it again under a new name; a workbench rarely has two of them.
    bool SameDevice(const DeviceIdentity& other) const;
    bool operator==(const DeviceIdentity& other) const = default;
};

// The identity from a device's udev properties.
DeviceIdentity IdentityFromProperties(const UdevProperties& properties);
// The identity of a path given by the user, for a device udev does not know.
DeviceIdentity IdentityOfGivenPath(std::string path);

// The "E: KEY=VALUE" lines of `udevadm info` output; other lines are skipped.
UdevProperties ParseUdevInfo(std::string_view text);

// udev's encoded strings ("FT232R\x20USB\x20UART") decoded.
std::string DecodeUdevString(std::string_view encoded);

}  // namespace telvix::serial
