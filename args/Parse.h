#pragma once

#include <optional>
#include <string>
#include <vector>

#include "args/Command.h"

namespace telvix::args {

// The exit statuses every program shares for its command line.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitUsage = 2;

// Parsing ended without work to do: help or version text for standard output (status 0), or a
// usage error, one line for standard error (status 2).
struct Stop {
    int status = kExitSuccess;
    std::string output;
    std::string error;
};

// Reads the arguments (without the program name) into the readers and flags of `program` and
// its subcommands. Nothing when the program should go on with what was read. Never prints or
// exits, so tests and fuzzers call it freely.
//
// Options come as "--name value", "--name=value" or "-v"; an option of a command may also
// follow the name of one of its subcommands. The first word that is not an option picks a
// subcommand when the command has any, otherwise it is the next operand; after "--" every
// argument is an operand. A value may start with a dash only when it looks like a negative
// number (the reader then judges it). Empty values are not usable.
std::optional<Stop> Parse(Command& program, const std::vector<std::string>& arguments);

// A usage error about `command`'s arguments: "telvix-cli send: <what> (see telvix-cli send
// --help)".
Stop UsageError(const Command& command, const std::string& what);

// A quoted word for a usage error: 'word'.
std::string Quoted(const std::string& word);

}  // namespace telvix::args
