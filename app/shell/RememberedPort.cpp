/*
 * Stores a device's identity field by field in the settings file and later turns it back into a
 * port list entry to open. LocateRememberedDevice reads the identity, rules out the cases where
 * nothing may be opened, and only then searches the ports. Every way out carries a note, so the
 * caller can tell why nothing was opened.
 */
#include "app/shell/RememberedPort.h"

#include "app/shell/AppSettings.h"
#include "serial/discovery/PortIdentification.h"

namespace telvix::app {
namespace {

struct Field {
    const char* key;
    std::string serial::DeviceIdentity::*member;
};

// Storing and reading both walk this table, so they agree on the keys. Renaming a key loses the
// value already stored under it.
constexpr Field kFields[] = {
    {"port/vendor_id", &serial::DeviceIdentity::vendorId},
    {"port/product_id", &serial::DeviceIdentity::productId},
    {"port/serial", &serial::DeviceIdentity::serial},
    {"port/model", &serial::DeviceIdentity::model},
    {"port/id_path", &serial::DeviceIdentity::idPath},
    {"port/path", &serial::DeviceIdentity::path},
};

// How the messages name a device: a USB adapter that tells neither model nor serial number by
// its ids.
std::string NameOf(const serial::DeviceIdentity& identity) {
    const std::string description = identity.Description();
    return description.empty() ? identity.VendorProduct() : description;
}

}  // namespace

void RememberDevice(const serial::DeviceIdentity& identity) {
    if (identity.IsTemporaryTerminal()) {
        return;
    }
    QSettings settings = AppSettingsFile();
    // Empty members are written too, so no value of the device remembered before is left to mix
    // with this one.
    for (const Field& field : kFields) {
        settings.setValue(field.key, QString::fromStdString(identity.*field.member));
    }
}

std::optional<serial::DeviceIdentity> RememberedDevice() {
    QSettings settings = AppSettingsFile();
    serial::DeviceIdentity identity;
    for (const Field& field : kFields) {
        identity.*field.member = settings.value(field.key).toString().toStdString();
    }
    // Keys that are absent read as empty strings. A model or serial number without a given path,
    // USB ids or idPath counts as nothing remembered.
    if (!identity.IsGivenPath() && !identity.IsUsb() && identity.idPath.empty()) {
        return std::nullopt;
    }
    return identity;
}

StartUpConnection LocateRememberedDevice(serial::PortNameSource& ports) {
    const std::optional<serial::DeviceIdentity> remembered = RememberedDevice();
    if (!remembered) {
        return {{}, "No port given and no device used before: nothing was opened"};
    }
    const std::string device = NameOf(*remembered);
    // Left by an earlier version: the name may now be another program's terminal.
    if (remembered->IsTemporaryTerminal()) {
        return {{},
                "The device last used, " + device +
                    ", was a temporary pseudo-terminal: nothing was opened"};
    }
    const std::optional<std::string> entry = serial::LocateDevice(*remembered, ports);
    if (!entry) {
        return {{}, "The device last used, " + device + ", is absent: nothing was opened"};
    }
    // The name is added only where it differs: entry /dev/ttyUSB1 and name "Adapter A" give
    // "/dev/ttyUSB1 (Adapter A)", while a device named by that same path is not repeated.
    return {*entry, "Opening the device last used: " + *entry +
                        (device != *entry ? " (" + device + ")" : std::string())};
}

}  // namespace telvix::app
