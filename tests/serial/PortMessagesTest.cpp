// A message about the port names it; port discovery's messages, which concern no one port, do
// not.
#include <gtest/gtest.h>

#include <string>

#include "serial/port/PortMessages.h"

namespace telvix::serial {
namespace {

// The port goes in front of the text after the first line break, as in "/dev/ttyUSB0: Permission
// denied". A message of one line gets the port as a second line. With an empty port the message
// stays as it was, and so does an enumeration error, even when a port is given.
TEST(PortMessagesTest, AMessageAboutThePortNamesIt) {
    const struct {
        std::string message;
        std::string port;
        std::string shown;
    } cases[] = {
        {"Get configuration port has problem.\nPermission denied", "/dev/ttyUSB0",
         "Get configuration port has problem.\n/dev/ttyUSB0: Permission denied"},
        {"Set configuration port has problem.\nInvalid argument", "/dev/pts/4",
         "Set configuration port has problem.\n/dev/pts/4: Invalid argument"},
        {"Reading of serial communication has problem.", "/dev/ttyS0",
         "Reading of serial communication has problem.\n/dev/ttyS0"},
        {"Port Closeing isn't successed.\nInput/output error", "/dev/ttyACM1",
         "Port Closeing isn't successed.\n/dev/ttyACM1: Input/output error"},
        {"Get configuration port has problem.\nNo such file or directory", "",
         "Get configuration port has problem.\nNo such file or directory"},
        {"Error 2 on trying enumerate device interfaces.\n", "/dev/ttyUSB0",
         "Error 2 on trying enumerate device interfaces.\n"},
    };
    for (const auto& c : cases) {
        // The message is added to the output because a failure in this loop would not otherwise
        // tell which case it belongs to.
        EXPECT_EQ(WithPortNamed(c.message, c.port), c.shown) << c.message;
    }
}

}  // namespace
}  // namespace telvix::serial
