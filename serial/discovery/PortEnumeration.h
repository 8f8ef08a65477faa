#pragma once

#include <cstddef>
#include <string>

#include "serial/discovery/PortList.h"
#include "serial/discovery/PortNameSource.h"
#include "serial/port/MessageSink.h"

namespace telvix::serial {

// A port name has room for 9 characters; a longer one ends the enumeration with this code, as
// a value that does not fit its buffer does.
inline constexpr std::size_t kMaxPortNameLength = 9;
inline constexpr int kErrorMoreData = 234;

// "Error %d on trying enumerate device interfaces.\n" with the code as a signed decimal.
std::string EnumerationErrorText(int error);

// Empties `list` and adds the present ports from `source`. Returns 1 when at least one port was
// added and no error occurred; the first entry in sorted order is then selected. Returns 0
// when none was found (no message) or on an error: a name over kMaxPortNameLength characters
// (kErrorMoreData) or the source's own error code ends the enumeration, the ports added before
// it stay listed with none selected, and the error text is shown once through `messages`.
// The owner offers a Start only on 1.
int EnumeratePorts(PortList& list, PortNameSource& source, MessageSink& messages);

}  // namespace telvix::serial
