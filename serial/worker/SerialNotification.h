#pragma once

namespace telvix::serial {

// The worker's notifications to its owner, numbered as the window messages they stand for
// (WM_APP + 1 to + 4). They carry no data: the owner reads what it needs from the SerialThread.
enum SerialNotification : unsigned {
    WM_PORT_OPENED = 0x8001,    // the open step has opened the port
    WM_BYTE_RECEIVED = 0x8002,  // the read step has stored a byte (or a batch)
    WM_PORT_CLOSED = 0x8003,    // the close step has closed the port (or found it not open)
    WM_PORT_ERROR = 0x8004,     // the open step failed, or a read failed
};

}  // namespace telvix::serial
