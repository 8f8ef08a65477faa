#pragma once

#include <string>
#include <string_view>

namespace telvix::serial {

// errno value standing for a line whose other end went away (unplug, pseudo-terminal master
// closed): the kernel reports it as EIO or as a hang-up without any errno.
int HangUpError();

// The system's reason for a failure, phrased for the operator where a plain errno text would
// not tell them what to do.
std::string SystemReasonText(int error);

// The fixed message, and on a second line the system's reason when there is one (error != 0).
std::string WithSystemReason(std::string_view message, int error);

}  // namespace telvix::serial
