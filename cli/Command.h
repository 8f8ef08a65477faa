#pragma once

namespace telvix::cli {

// Exit statuses shared by the subcommands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitInputError = 2;

// One subcommand of telvix-cli. It registers its options with the parser when constructed;
// after parsing, main runs the one the user selected.
class Command {
  public:
    virtual ~Command() = default;

    virtual bool Selected() const = 0;
    // Returns the process exit status.
    virtual int Run() = 0;
};

}  // namespace telvix::cli
