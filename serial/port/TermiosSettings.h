#pragma once

#include <termios.h>

#include "serial/port/PortSettings.h"

namespace telvix::serial {

// Turns the device's reported configuration into a transparent 8-bit channel with the given
// speed, byte size, parity and stop bits. A Windows port never rewrites bytes, so neither may
// this line: no canonical mode, echo, signal characters, CR/LF translation, output processing
// or software flow control; receiver on and modem lines ignored. Hardware flow control keeps
// the value the device reported. Returns false for a setting the line cannot carry (an
// unknown speed, a byte size outside 5 to 8, 1.5 stop bits with more than 5 data bits).
bool ApplyPortSettings(termios& tio, const PortSettings& settings);

}  // namespace telvix::serial
