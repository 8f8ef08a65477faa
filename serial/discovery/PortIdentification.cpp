/*
 * Connects port names with the devices behind them, in both directions. IdentifyPort builds an
 * identity for one name from its udev properties, with sysfs filling in when the vendor id is
 * absent. IdentifyPorts does that for a whole sorted scan, and LocateDevice searches its result
 * through FindPortOf to tell where a wanted device is now. Each look-up opens its own udev
 * context, so nothing is kept between calls.
 */
#include "serial/discovery/PortIdentification.h"

#include <libudev.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "serial/discovery/SortedPortList.h"
#include "serial/discovery/UdevPtr.h"

namespace telvix::serial {
namespace {

UdevProperties PropertiesOf(udev_device* device) {
    UdevProperties properties;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
        // A property without a value is kept as empty text, so no null pointer is passed on.
        const char* value = udev_list_entry_get_value(entry);
        properties.emplace(udev_list_entry_get_name(entry), value != nullptr ? value : "");
    }
    return properties;
}

void AddAttribute(UdevProperties& properties, const char* key, udev_device* device,
                  const char* attribute) {
    const char* value = udev_device_get_sysattr_value(device, attribute);
    // A missing attribute reads as null and adds nothing; a property already present wins over
    // sysfs.
    if (value != nullptr && !properties.contains(key)) {
        properties.emplace(key, value);
    }
}

// Without a udev daemon only the kernel's properties are there; the USB device's descriptor
// strings in sysfs say the same as the ids the daemon would have added.
void AddSysfsIdentity(UdevProperties& properties, udev_device* tty) {
    if (properties.contains("ID_VENDOR_ID")) {
        return;
    }
    // The parent belongs to the child device and is released with it, so it is not put in a
    // UdevPtr.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
    if (usb != nullptr) {
        AddAttribute(properties, "ID_VENDOR_ID", usb, "idVendor");
        AddAttribute(properties, "ID_MODEL_ID", usb, "idProduct");
        AddAttribute(properties, "ID_SERIAL_SHORT", usb, "serial");
        AddAttribute(properties, "ID_MODEL_ENC", usb, "product");
        return;
    }
    // With no USB device above the tty, the parent's sysfs path stands for the place the port is
    // attached.
    udev_device* parent = udev_device_get_parent(tty);
    if (parent != nullptr && !properties.contains("ID_PATH")) {
        properties.emplace("ID_PATH", udev_device_get_devpath(parent));
    }
}

bool IsCharacterDevice(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link that leads to a character device counts as well.
    return stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

}  // namespace

DeviceIdentity IdentifyPort(const std::string& portName) {
    if (portName.starts_with('/')) {
        return IdentityOfGivenPath(portName);
    }
    UdevPtr<udev> context(udev_new());
    if (!context) {
        return {};
    }
    UdevPtr<udev_device> device(
        udev_device_new_from_subsystem_sysname(context.get(), "tty", portName.c_str()));
    if (!device) {
        return {};
    }
    UdevProperties properties = PropertiesOf(device.get());
    AddSysfsIdentity(properties, device.get());
    return IdentityFromProperties(properties);
}

std::vector<IdentifiedPort> IdentifyPorts(PortNameSource& source) {
    // The scan's error is dropped here: names found before it are still identified.
    std::vector<std::string> names = source.ScanPorts().names;
    std::sort(names.begin(), names.end(), [](const std::string& left, const std::string& right) {
        return PortNameLess(left, right);
    });
    std::vector<IdentifiedPort> ports;
    ports.reserve(names.size());
    for (std::string& name : names) {
        // The identity is built before the name is moved from, because IdentifyPort still reads
        // it.
        DeviceIdentity identity = IdentifyPort(name);
        ports.push_back({std::move(name), std::move(identity)});
    }
    return ports;
}

std::optional<std::string> FindPortOf(const DeviceIdentity& wanted,
                                      const std::vector<IdentifiedPort>& ports) {
    for (const IdentifiedPort& port : ports) {
        if (wanted.SameDevice(port.identity)) {
            return port.name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> LocateDevice(const DeviceIdentity& wanted, PortNameSource& source) {
    if (wanted.IsGivenPath()) {
        return IsCharacterDevice(wanted.path) ? std::optional(wanted.path) : std::nullopt;
    }
    return FindPortOf(wanted, IdentifyPorts(source));
}

}  // namespace telvix::serial
