/*
 * Turns errno values into operator wording and appends it to a fixed message.
 */
#include "serial/port/SystemReason.h"

#include <cerrno>
#include <system_error>

namespace telvix::serial {

int HangUpError() {
    return EIO;
}

std::string SystemReasonText(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "Permission denied: your user may need to join the group that owns the device "
                   "(often dialout)";
        case EBUSY:
        // A lock held elsewhere makes the non-blocking flock in SerialPort::OpenDevice fail with
        // this value, while a tty in exclusive mode gives EBUSY.
        case EWOULDBLOCK:
            return "The device is busy: another program has it open";
        case ENOTTY:
            return "The device is not a serial port";
        // HangUpError's value lands here, so a hang-up without an errno reads like an unplugged
        // device.
        case EIO:
        case ENODEV:
            return "The device has been disconnected";
        default:
            return std::generic_category().message(error);
    }
}

std::string WithSystemReason(std::string_view message, int error) {
    std::string text(message);
    if (error != 0) {
        text += '\n';
        text += SystemReasonText(error);
    }
    return text;
}

}  // namespace telvix::serial
