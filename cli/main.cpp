#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <vector>

#include "Command.h"
#include "DecodeCommand.h"

int main(int argc, char** argv) {
    using namespace telvix::cli;

    CLI::App app{"Headless tools for the Telvix CAN-bus interface module", "telvix-cli"};
    app.set_version_flag("--version", TELVIX_VERSION_TEXT);
    app.require_subcommand(1);

    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<DecodeCommand>(app));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }

    std::ios::sync_with_stdio(false);
    for (const auto& command : commands) {
        if (command->Selected()) {
            return command->Run();
        }
    }
    return kExitOk;
}
