#include "app/shell/RememberedPort.h"

#include "app/shell/AppSettings.h"
#include "serial/discovery/PortIdentification.h"

namespace telvix::app {
namespace {

struct Field {
    const char* key;
    std::string serial::DeviceIdentity::*member;
};

constexpr Field kFields[] = {
    {"port/vendor_id", &serial::DeviceIdentity::vendorId},
    {"port/product_id", &serial::DeviceIdentity::productId},
    {"port/serial", &serial::DeviceIdentity::serial},
    {"port/model", &serial::DeviceIdentity::model},
    {"port/id_path", &serial::DeviceIdentity::idPath},
    {"port/path", &serial::DeviceIdentity::path},
};

}  // namespace

void RememberDevice(const serial::DeviceIdentity& identity) {
    QSettings settings = AppSettingsFile();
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
    if (!identity.IsGivenPath() && !identity.IsUsb() && identity.idPath.empty()) {
        return std::nullopt;
    }
    return identity;
}

std::string RememberedPortToSelect(serial::PortNameSource& ports) {
    const std::optional<serial::DeviceIdentity> remembered = RememberedDevice();
    if (!remembered) {
        return {};
    }
    return serial::LocateDevice(*remembered, ports).value_or(std::string());
}

}  // namespace telvix::app
