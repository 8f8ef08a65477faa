// Device identities from udev property sets recorded with `udevadm info` on common adapters.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "serial/discovery/DeviceIdentity.h"
#include "serial/discovery/PortIdentification.h"

namespace telvix::serial {
namespace {

// A file that cannot be opened gives an empty string and no error, which is why the parameterised
// test asserts on the text first.
std::string ReadFixture(const std::string& name) {
    std::ifstream file(std::string(TELVIX_SERIAL_FIXTURES) + "/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What one recorded property set must yield. An empty vendorProduct or serial means the identity
// has none, and the description then carries no serial in parentheses.
struct IdentityCase {
    const char* fixture;
    const char* vendorProduct;
    const char* serial;
    const char* description;
    const char* idPath;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// IdentityCase. Without it a parameter would be printed as raw bytes.
void PrintTo(const IdentityCase& c, std::ostream* out) {
    *out << c.fixture;
}

class IdentityFromUdevTest : public testing::TestWithParam<IdentityCase> {};

// Runs once for each recorded adapter: the text is parsed into properties, and the identity is
// built from those.
TEST_P(IdentityFromUdevTest, ReadsIdsSerialModelAndPlace) {
    const IdentityCase& c = GetParam();
    const std::string text = ReadFixture(c.fixture);
    ASSERT_FALSE(text.empty()) << c.fixture;

    const DeviceIdentity identity = IdentityFromProperties(ParseUdevInfo(text));
    EXPECT_EQ(identity.VendorProduct(), c.vendorProduct);
    EXPECT_EQ(identity.serial, c.serial);
    EXPECT_EQ(identity.Description(), c.description);
    EXPECT_EQ(identity.idPath, c.idPath);
    EXPECT_FALSE(identity.IsGivenPath());
    // Must hold for the adapters without a serial and for the onboard port without ids as well.
    EXPECT_TRUE(identity.SameDevice(identity));
}

// The cases differ in what they lack: ch340 and pl2303 have ids but no serial, and the onboard
// port has neither, only a description and a place.
INSTANTIATE_TEST_SUITE_P(
    RecordedAdapters, IdentityFromUdevTest,
    testing::Values(
        IdentityCase{"ftdi-ft232r.udev", "0403:6001", "A50285BI", "FT232R USB UART (A50285BI)",
                     "pci-0000:00:14.0-usb-0:2:1.0"},
        IdentityCase{"cp2102.udev", "10c4:ea60", "0001",
                     "CP2102 USB to UART Bridge Controller (0001)", "pci-0000:00:14.0-usb-0:3:1.0"},
        IdentityCase{"ch340.udev", "1a86:7523", "", "USB Serial", "pci-0000:00:14.0-usb-0:1:1.0"},
        IdentityCase{"pl2303.udev", "067b:2303", "", "USB-Serial Controller",
                     "pci-0000:00:14.0-usb-0:4:1.0"},
        IdentityCase{"cdc-acm.udev", "0483:5740", "3677385C3034",
                     "STM32 Virtual ComPort (3677385C3034)", "pci-0000:00:14.0-usb-0:6:1.0"},
        IdentityCase{"onboard-uart.udev", "", "",
                     "Cannon Lake PCH Active Management Technology - SOL", "pci-0000:00:16.3"}));

// A device is found again by what it is, not where it was plugged in or what it was called.
TEST(DeviceIdentityTest, AnAdapterPluggedIntoAnotherSocketIsTheSameDevice) {
    const DeviceIdentity ftdi =
        IdentityFromProperties(ParseUdevInfo(ReadFixture("ftdi-ft232r.udev")));
    // Only the place changes, from USB port 2 to port 5; ids and serial stay, and they decide the
    // match.
    DeviceIdentity elsewhere = ftdi;
    elsewhere.idPath = "pci-0000:00:14.0-usb-0:5:1.0";
    // The same model with another serial, differing in the last character alone, is another
    // device.
    DeviceIdentity otherSerial = ftdi;
    otherSerial.serial = "A50285BJ";
    const DeviceIdentity cp2102 = IdentityFromProperties(ParseUdevInfo(ReadFixture("cp2102.udev")));
    const DeviceIdentity onboard =
        IdentityFromProperties(ParseUdevInfo(ReadFixture("onboard-uart.udev")));
    // With neither ids nor serial, the place is what tells onboard ports apart, so 16.3 and 16.4
    // must not match.
    DeviceIdentity onboardElsewhere = onboard;
    onboardElsewhere.idPath = "pci-0000:00:16.4";

    EXPECT_TRUE(ftdi.SameDevice(elsewhere));
    EXPECT_FALSE(ftdi.SameDevice(otherSerial));
    EXPECT_FALSE(ftdi.SameDevice(cp2102));
    EXPECT_FALSE(ftdi.SameDevice(onboard));
    EXPECT_FALSE(onboard.SameDevice(onboardElsewhere));
    // Two empty identities share no evidence of being one device; were they equal, any
    // unidentified port would match another.
    EXPECT_FALSE(DeviceIdentity{}.SameDevice(DeviceIdentity{}));

    // The FTDI adapter is listed at its new place under ttyUSB3, so finding it shows that the
    // search goes by identity. The adapter with the other serial is not listed, and the one of the
    // same model must not stand in for it.
    const std::vector<IdentifiedPort> ports = {
        {"ttyACM0", IdentityFromProperties(ParseUdevInfo(ReadFixture("cdc-acm.udev")))},
        {"ttyS4", onboard},
        {"ttyUSB1", cp2102},
        {"ttyUSB3", elsewhere}};
    EXPECT_EQ(FindPortOf(ftdi, ports), "ttyUSB3");
    EXPECT_EQ(FindPortOf(otherSerial, ports), std::nullopt);
}

TEST(DeviceIdentityTest, AGivenPathIsItsOwnIdentity) {
    const DeviceIdentity link = IdentifyPort("/tmp/telvix-module");
    EXPECT_TRUE(link.IsGivenPath());
    EXPECT_EQ(link.Description(), "/tmp/telvix-module");
    // Identities of given paths are compared by the path itself, so equal paths match and
    // different ones do not.
    EXPECT_TRUE(link.SameDevice(IdentityOfGivenPath("/tmp/telvix-module")));
    EXPECT_FALSE(link.SameDevice(IdentityOfGivenPath("/tmp/other")));
}

TEST(DeviceIdentityTest, ParsesOnlyPropertyLinesAndDecodesEscapes) {
    // Two of the lines count. The P and S lines are skipped, the one with an empty key is dropped,
    // the carriage return is cut off, and the last line counts without a newline.
    const UdevProperties properties = ParseUdevInfo(
        "P: /devices/x\r\nE: ID_MODEL_ENC=A\\x20B\\x2fC\\x2\r\nS: by-id/x\nE: =x\n"
        "E: ID_SERIAL_SHORT=42");
    EXPECT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties.at("ID_SERIAL_SHORT"), "42");
    // Parsing leaves the escapes in place and decoding is a separate step: \x20 becomes a space
    // and \x2f a slash, while the cut-off \x2 stays as written.
    EXPECT_EQ(DecodeUdevString(properties.at("ID_MODEL_ENC")), "A B/C\\x2");
}

}  // namespace
}  // namespace telvix::serial
