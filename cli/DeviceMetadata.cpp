/*
 * Builds the metadata entries stored with a recording made from a port. The general recording
 * entries come first, followed by what identification found out about the device behind the port.
 */
#include "DeviceMetadata.h"

#include "HostMetadata.h"
#include "TelvixVersion.h"
#include "discovery/PortIdentification.h"
#include "port/DevicePath.h"

namespace telvix::cli {

std::vector<session::MetadataEntry> DeviceMetadata(const DeviceIdentity& identity) {
    std::vector<session::MetadataEntry> entries;
    // An identity that is only a given path adds no device entries.
    if (identity.IsGivenPath()) {
        return entries;
    }
    // Empty values are dropped, so a missing key means the property is not known.
    const auto add = [&entries](const char* key, const std::string& value) {
        if (!value.empty()) {
            entries.push_back({key, value});
        }
    };
    add(session::key::kDeviceVendorProduct, identity.VendorProduct());
    add(session::key::kDeviceSerial, identity.serial);
    add(session::key::kDeviceModel, identity.model);
    add(session::key::kDeviceIdPath, identity.idPath);
    return entries;
}

std::vector<session::MetadataEntry> PortRecordingMetadata(const std::string& port,
                                                          std::chrono::nanoseconds startWall) {
    std::vector<session::MetadataEntry> metadata =
        session::RecordingMetadata(kProjectVersion, port, DevicePathForPort(port), startWall, "");
    // The returned vector lives until the loop ends, so its entries can be moved out.
    for (session::MetadataEntry& entry : DeviceMetadata(IdentifyPort(port))) {
        metadata.push_back(std::move(entry));
    }
    return metadata;
}

}  // namespace telvix::cli
