/*
 * Checks how port names are scanned, sorted into a list, turned into device paths and watched for
 * changes. The enumeration and rescan tests use a stub name source whose scan the test sets, so
 * their outcome does not depend on the machine's ports. The stub is handed over once and its
 * fields are changed between calls, which plays the part of plugging and unplugging. The last
 * three tests use the real udev source and device monitor, so they assert just what holds
 * whichever ports are present.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "serial/discovery/DeviceMonitor.h"
#include "serial/discovery/PortEnumeration.h"
#include "serial/discovery/PortRescan.h"
#include "serial/discovery/SortedPortList.h"
#include "serial/discovery/UdevPortNameSource.h"
#include "serial/port/DevicePath.h"
#include "serial/worker/SerialThread.h"
#include "tests/serial/RecordingMessageSink.h"

namespace telvix::serial {
namespace {

using Names = std::vector<std::string>;

class FixedNames : public PortNameSource {
  public:
    // Returns a copy of the public field, so a test can change what the next scan finds after the
    // source has been handed over.
    PortScan ScanPorts() override { return scan; }
    PortScan scan;
};

struct EnumerationCase {
    const char* name;
    PortScan scan;
    // 1 when ports were listed without an error. 0 covers both an empty scan and a failed one; the
    // message tells them apart.
    int result;
    Names listed;
    // Index into the sorted list, or -1 when nothing is selected.
    int selection;
    Names messages;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const EnumerationCase& c, std::ostream* out) {
    *out << c.name;
}

class EnumeratePortsTest : public testing::TestWithParam<EnumerationCase> {};

TEST_P(EnumeratePortsTest, FillsTheSortedListAndReportsErrors) {
    const EnumerationCase& c = GetParam();
    FixedNames source;
    source.scan = c.scan;
    SortedPortList list;
    // No case expects this entry, so the list must be emptied even when the scan finds nothing or
    // ends in an error.
    list.Add("stale");
    test::RecordingMessageSink messages;

    EXPECT_EQ(EnumeratePorts(list, source, messages), c.result);
    EXPECT_EQ(list.Entries(), c.listed);
    EXPECT_EQ(list.Selection(), c.selection);
    EXPECT_EQ(messages.Messages(), c.messages);
}

// Text order compares digit by digit, so COM10 precedes COM3, and it ignores case, so ttyusb0
// precedes ttyUSB1. A name of ten characters ends the enumeration with error 234: ttyUSB0, found
// before it, stays listed, and ttyACM0, found after it, is dropped. After an error the names found
// so far remain, but the result is 0 and the selection stays -1.
INSTANTIATE_TEST_SUITE_P(
    Scans, EnumeratePortsTest,
    testing::Values(
        EnumerationCase{"NoPort", {}, 0, {}, -1, {}},
        EnumerationCase{"SortedInTextOrderFirstSelected",
                        {{"ttyUSB1", "COM3", "ttyACM0", "COM10", "ttyusb0"}, 0},
                        1,
                        {"COM10", "COM3", "ttyACM0", "ttyusb0", "ttyUSB1"},
                        0,
                        {}},
        EnumerationCase{"NineCharactersFit", {{"ttyUSB123"}, 0}, 1, {"ttyUSB123"}, 0, {}},
        EnumerationCase{"TenCharactersEndTheEnumeration",
                        {{"ttyUSB0", "ttyUSB1234", "ttyACM0"}, 0},
                        0,
                        {"ttyUSB0"},
                        -1,
                        {"Error 234 on trying enumerate device interfaces.\n"}},
        EnumerationCase{"ErrorAfterTwoPorts",
                        {{"ttyS0", "ttyACM0"}, -13},
                        0,
                        {"ttyACM0", "ttyS0"},
                        -1,
                        {"Error -13 on trying enumerate device interfaces.\n"}},
        EnumerationCase{"ErrorBeforeAnyPort",
                        {{}, -2147024891},
                        0,
                        {},
                        -1,
                        {"Error -2147024891 on trying enumerate device interfaces.\n"}}),
    [](const auto& info) { return info.param.name; });

// The worker's enumeration has no sink of its own here: the message must arrive through the sink
// set on the port. The second name has ten characters, so the scan stops there with error 234 and
// keeps the first.
TEST(EnumeratePortsThroughWorkerTest, UsesTheInjectedNamesAndThePortsMessages) {
    test::RecordingMessageSink messages;
    SerialPort port;
    port.SetMessageSink(&messages);
    SerialThread thread(port);
    FixedNames source;
    source.scan = {{"ttyACM0", "ttyACM1234"}, 0};
    thread.SetPortNameSource(&source);
    SortedPortList list;

    EXPECT_EQ(thread.EnumeratePorts(list), 0);
    EXPECT_EQ(list.Entries(), Names{"ttyACM0"});
    EXPECT_EQ(messages.Messages(), Names{"Error 234 on trying enumerate device interfaces.\n"});
}

// A name that starts with a slash is taken as a whole path; others are appended to /dev/, so an
// empty name gives the bare folder.
TEST(DevicePathTest, PrefixesPortNamesAndKeepsAbsolutePaths) {
    EXPECT_EQ(DevicePathForPort("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(DevicePathForPort("pts/3"), "/dev/pts/3");
    EXPECT_EQ(DevicePathForPort(""), "/dev/");
    EXPECT_EQ(DevicePathForPort("/tmp/telvix-port"), "/tmp/telvix-port");
}

TEST(PortRescanTest, ReportsAChangedSetOfNamesOrErrorOnly) {
    FixedNames source;
    source.scan = {{"ttyUSB0", "ttyS0"}, 0};
    PortRescan rescan(source);

    // The two names were already there when the rescan object was built, so they are the baseline
    // and not a change.
    EXPECT_FALSE(rescan.Changed());
    source.scan = {{"ttyS0", "ttyUSB0"}, 0};
    EXPECT_FALSE(rescan.Changed()) << "discovery order is not a change";
    source.scan = {{"ttyS0", "ttyUSB0", "ttyACM0"}, 0};
    EXPECT_TRUE(rescan.Changed()) << "plugged";
    EXPECT_FALSE(rescan.Changed());
    source.scan = {{"ttyS0", "ttyACM0"}, 0};
    EXPECT_TRUE(rescan.Changed()) << "unplugged";
    // The names are the same as in the previous scan and just the error goes from 0 to -5, so the
    // error has to be part of the comparison.
    source.scan = {{"ttyS0", "ttyACM0"}, -5};
    EXPECT_TRUE(rescan.Changed()) << "an error appeared";
    EXPECT_FALSE(rescan.Changed()) << "a lasting error is no new change";
}

// A source whose scans are counted and whose change token the test sets.
class TokenedNames : public FixedNames {
  public:
    PortScan ScanPorts() override {
        // Lets a test see whether a call to Changed() really reached the source or was answered
        // from the token alone.
        ++scans;
        return scan;
    }
    std::optional<std::uint64_t> ChangeToken() override { return token; }
    std::optional<std::uint64_t> token;
    int scans = 0;
};

TEST(PortRescanTest, ScansOnlyWhenTheChangeTokenMoves) {
    TokenedNames source;
    source.scan = {{"ttyS0"}, 0};
    source.token = 1;
    PortRescan rescan(source);
    // Taken after construction, because building the rescan object may itself scan; later checks
    // count from here.
    const int scansAtStart = source.scans;

    source.scan = {{"ttyS0", "ttyUSB0"}, 0};
    EXPECT_FALSE(rescan.Changed()) << "same token: the new port is not looked for yet";
    EXPECT_EQ(source.scans, scansAtStart);

    source.token = 2;
    EXPECT_TRUE(rescan.Changed()) << "token moved: scanned and found the new port";
    EXPECT_EQ(source.scans, scansAtStart + 1);

    // The scan takes place, but it finds the same two names as the one before, so the answer is
    // still false.
    source.token = std::nullopt;
    EXPECT_FALSE(rescan.Changed()) << "no token: every call scans";
    EXPECT_EQ(source.scans, scansAtStart + 2);
}

TEST(UdevPortNameSourceTest, ChangeTokenIsStableWhileNothingIsPlugged) {
    UdevPortNameSource source;
    const std::optional<std::uint64_t> first = source.ChangeToken();
    // Two empty optionals compare equal, so without this check the comparison below would pass on
    // a source that gives no token.
    ASSERT_TRUE(first.has_value()) << "sysfs tty class folder not readable";
    EXPECT_EQ(source.ChangeToken(), first);
}

TEST(UdevPortNameSourceTest, ListsNoVirtualTerminalsConsolesOrPseudoTerminals) {
    const PortScan scan = UdevPortNameSource().ScanPorts();
    EXPECT_EQ(scan.error, 0);
    // regex_match needs the whole name to fit: "tty[0-9]*" matches tty and tty12 but not ttyS0 or
    // ttyUSB0, which may be listed.
    const std::regex virtualTty("tty[0-9]*|console|ptmx|pts.*|ptyp.*|ttyp.*");
    for (const std::string& name : scan.names) {
        EXPECT_FALSE(std::regex_match(name, virtualTty)) << name;
    }
}

TEST(DeviceMonitorTest, DrainReturnsAtOnceWhenNothingHappened) {
    DeviceMonitor monitor;
    EXPECT_EQ(monitor.Drain(), 0);
    // Whether events can arrive depends on the machine. Without the udev daemon the monitor has to
    // say that it delivers none; with it, nothing is asserted.
    if (!DeviceMonitor::UdevDaemonRunning()) {
        EXPECT_FALSE(monitor.DeliversEvents());
    }
}

}  // namespace
}  // namespace telvix::serial
