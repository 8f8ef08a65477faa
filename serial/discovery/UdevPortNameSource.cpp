/*
 * Lists the hardware ttys that libudev finds in sysfs, and offers a cheaper token for telling
 * whether a new scan is worthwhile. ScanPorts looks up each listed device and keeps the names of
 * those that pass HasHardwareBehind. ChangeToken reads only the class folder's entry names and
 * hashes them, without opening a device.
 */
#include "serial/discovery/UdevPortNameSource.h"

#include <dirent.h>
#include <libudev.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "serial/discovery/UdevPtr.h"

namespace telvix::serial {
namespace {

int LastUdevError() {
    // Negated to match libudev's return codes. The fallback keeps a failure that left errno at 0
    // from reading as a completed scan.
    return errno != 0 ? -errno : -ENOMEM;
}

bool HasNoUart(udev_device* device) {
    const char* type = udev_device_get_sysattr_value(device, "type");
    // A tty without a "type" attribute is not ruled out; only a value of exactly 0 is.
    return type != nullptr && std::strcmp(type, "0") == 0;
}

bool HasHardwareBehind(udev_device* device) {
    return udev_device_get_parent(device) != nullptr && !HasNoUart(device);
}

// A device that vanished between the listing and the look-up is simply no longer present.
bool Vanished(int error) {
    return error == ENOENT || error == ENODEV;
}

constexpr const char* kTtyClassFolder = "/sys/class/tty";

// FNV-1a over the sorted names, each ended by a zero byte.
std::uint64_t HashNames(std::vector<std::string> names) {
    // readdir promises no order, so without sorting the same folder could give different hashes.
    std::sort(names.begin(), names.end());
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::string& name : names) {
        for (const char c : name) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
        // XOR with a zero byte changes nothing, which leaves the multiplication. Without this step
        // "ab", "c" and "a", "bc" would hash alike.
        hash *= 1099511628211ULL;
    }
    return hash;
}

}  // namespace

std::optional<std::uint64_t> UdevPortNameSource::ChangeToken() {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(kTtyClassFolder), closedir);
    if (!folder) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder.get())) {
        names.emplace_back(entry->d_name);
    }
    return HashNames(std::move(names));
}

PortScan UdevPortNameSource::ScanPorts() {
    PortScan scan;
    errno = 0;
    UdevPtr<udev> context(udev_new());
    if (!context) {
        scan.error = LastUdevError();
        return scan;
    }
    UdevPtr<udev_enumerate> enumeration(udev_enumerate_new(context.get()));
    if (!enumeration) {
        scan.error = LastUdevError();
        return scan;
    }
    int result = udev_enumerate_add_match_subsystem(enumeration.get(), "tty");
    if (result >= 0) {
        result = udev_enumerate_scan_devices(enumeration.get());
    }
    if (result < 0) {
        scan.error = result;
        return scan;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
        // Cleared for each look-up, since a leftover ENOENT would make another failure pass for a
        // vanished device.
        errno = 0;
        UdevPtr<udev_device> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device) {
            if (Vanished(errno)) {
                continue;
            }
            scan.error = LastUdevError();
            return scan;
        }
        if (HasHardwareBehind(device.get())) {
            scan.names.emplace_back(udev_device_get_sysname(device.get()));
        }
    }
    return scan;
}

}  // namespace telvix::serial
