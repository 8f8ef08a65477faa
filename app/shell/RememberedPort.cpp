#include "app/shell/RememberedPort.h"

#include "app/shell/AppSettings.h"
#include "serial/discovery/PortIdentification.h"

namespace telvix {
namespace {

struct Field {
    const char* key;
    std::string DeviceIdentity::*member;
};

constexpr Field kFields[] = {
    {"port/vendor_id", &DeviceIdentity::vendorId}, {"port/product_id", &DeviceIdentity::productId},
    {"port/serial", &DeviceIdentity::serial},      {"port/model", &DeviceIdentity::model},
    {"port/id_path", &DeviceIdentity::idPath},     {"port/path", &DeviceIdentity::path},
};

}  // namespace

void RememberDevice(const DeviceIdentity& identity) {
    QSettings settings = AppSettingsFile();
    for (const Field& field : kFields) {
        settings.setValue(field.key, QString::fromStdString(identity.*field.member));
    }
}

std::optional<DeviceIdentity> RememberedDevice() {
    QSettings settings = AppSettingsFile();
    DeviceIdentity identity;
    for (const Field& field : kFields) {
        identity.*field.member = settings.value(field.key).toString().toStdString();
    }
    if (!identity.IsGivenPath() && !identity.IsUsb() && identity.idPath.empty()) {
        return std::nullopt;
    }
    return identity;
}

std::string RememberedPortToSelect(PortNameSource& ports) {
    const std::optional<DeviceIdentity> remembered = RememberedDevice();
    if (!remembered) {
        return {};
    }
    return LocateDevice(*remembered, ports).value_or(std::string());
}

}  // namespace telvix
