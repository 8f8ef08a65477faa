/*
 * Builds the metadata entries of a recording made from a port: the general recording entries
 * first, then those of the device identified behind the port.
 */
#include "session/DeviceMetadata.h"

#include "generated/TelvixVersion.h"
#include "serial/discovery/PortIdentification.h"
#include "serial/port/DevicePath.h"
#include "session/HostMetadata.h"

namespace telvix::session {

std::vector<MetadataEntry> DeviceMetadata(const serial::DeviceIdentity& identity) {
    std::vector<MetadataEntry> entries;
    // A port known just by its given path adds no device entries.
    if (identity.IsGivenPath()) {
        return entries;
    }
    const auto add = [&entries](const char* key, const std::string& value) {
        // An empty property leaves its key out; if just serial and model are filled, two entries
        // result, in that order.
        if (!value.empty()) {
            entries.push_back({key, value});
        }
    };
    add(key::kDeviceVendorProduct, identity.VendorProduct());
    add(key::kDeviceSerial, identity.serial);
    add(key::kDeviceModel, identity.model);
    add(key::kDeviceIdPath, identity.idPath);
    return entries;
}

std::vector<MetadataEntry> PortRecordingMetadata(const std::string& port,
                                                 std::chrono::nanoseconds startWall) {
    std::vector<MetadataEntry> metadata =
        RecordingMetadata(kProjectVersion, port, serial::DevicePathForPort(port), startWall, "");
    // The list is a temporary that lives until the loop ends, so its entries can be moved out.
    for (MetadataEntry& entry : DeviceMetadata(serial::IdentifyPort(port))) {
        metadata.push_back(std::move(entry));
    }
    return metadata;
}

}  // namespace telvix::session
