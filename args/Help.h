#pragma once

#include <string>

#include "args/Command.h"

namespace telvix::args {

// The --help text of a command: description, usage line, options, subcommands, operands and
// the footer.
std::string HelpText(const Command& command);

}  // namespace telvix::args
