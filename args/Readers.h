#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "args/Command.h"

namespace telvix::args {

// Readers for the values most options take. Each stores into `target` only a usable value.

// Any text (parsing has already refused an empty one).
Reader Text(std::string& target);
// Any text, added to the list each time the option is given.
Reader AppendText(std::vector<std::string>& target);
// Plain decimal digits that fit 64 bits, so that no text wraps round or saturates.
Reader WholeNumber(std::uint64_t& target);
// A finite decimal number from `lowest` to `highest`; `needed` says so in the error.
Reader Number(double& target, double lowest, double highest, std::string needed);
// One of the listed words.
Reader OneOf(std::string& target, std::vector<std::string> choices);

}  // namespace telvix::args
