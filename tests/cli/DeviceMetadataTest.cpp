/*
 * Checks which metadata entries are derived from a serial port's identity. Each row turns a set of
 * udev properties into an identity, that into entries, and compares them as a single text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/DeviceMetadata.h"

namespace telvix::session {
namespace {

// Joins the entries in their given order, so one comparison covers keys, values, order and number.
std::string Listed(const std::vector<MetadataEntry>& entries) {
    std::string text;
    for (const MetadataEntry& entry : entries) {
        text += entry.key + "=" + entry.value + ";";
    }
    return text;
}

TEST(DeviceMetadataTest, NamesTheDeviceOfADiscoveredPortOnly) {
    struct Case {
        const char* what;
        serial::UdevProperties properties;
        std::string listed;
    };
    // Properties that are missing leave out their entry instead of giving an empty one. In the
    // model, the characters \x20 are udev's way of writing a blank and are turned back into one.
    const std::vector<Case> cases{
        {"a USB adapter with a serial number",
         {{"ID_VENDOR_ID", "0403"},
          {"ID_MODEL_ID", "6001"},
          {"ID_SERIAL_SHORT", "A50285BI"},
          {"ID_MODEL_ENC", "FT232R\\x20USB\\x20UART"},
          {"ID_PATH", "pci-0000:00:14.0-usb-0:2:1.0"}},
         "device_vendor_product=0403:6001;device_serial=A50285BI;device_model=FT232R USB UART;"
         "device_id_path=pci-0000:00:14.0-usb-0:2:1.0;"},
        {"a USB adapter without one",
         {{"ID_VENDOR_ID", "1a86"}, {"ID_MODEL_ID", "7523"}},
         "device_vendor_product=1a86:7523;"},
        {"other hardware", {{"ID_PATH", "pci-0000:00:16.3"}}, "device_id_path=pci-0000:00:16.3;"},
        {"a port udev does not know", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Listed(DeviceMetadata(serial::IdentityFromProperties(c.properties))), c.listed)
            << c.what;
    }
    EXPECT_EQ(Listed(DeviceMetadata(serial::IdentityOfGivenPath("/tmp/telvix-link"))), "")
        << "a path as given is the port itself";
}

}  // namespace
}  // namespace telvix::session
