#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "Command.h"

namespace telvix::cli {

// telvix-cli decode [FILE]: feeds a raw byte capture, byte by byte, to the same reception and
// decoding logic as the window and prints one JSON line per event. Runs no timers.
class DecodeCommand : public Command {
  public:
    explicit DecodeCommand(CLI::App& app);

    bool Selected() const override { return m_subcommand->parsed(); }
    int Run() override;

  private:
    CLI::App* m_subcommand;
    std::string m_file;  // empty: standard input
};

}  // namespace telvix::cli
