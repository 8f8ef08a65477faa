/*
 * Maps a port name to a path by text alone, without consulting the file system.
 */
#include "serial/port/DevicePath.h"

namespace telvix::serial {

std::string DevicePathForPort(const std::string& portName) {
    if (!portName.empty() && portName.front() == '/') {
        return portName;
    }
    return "/dev/" + portName;
}

}  // namespace telvix::serial
