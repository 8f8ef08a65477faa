/*
 * Holds the description of a command as lists of options, operands, subcommands and rules between
 * options, and keeps count of what was given. The Add calls fill the lists first; after that,
 * options are looked up by name and counted by their position. Subcommands form a tree in which
 * the parent owns its children and each child points back to it.
 */
#include "args/Command.h"

namespace telvix::args {

namespace {

// "-v,--verbose" as its short and long name; "--demo" has no short one.
std::pair<std::string, std::string> SplitNames(std::string_view names) {
    // Nothing is trimmed: a space after the comma would become part of the long name and stop it
    // from matching.
    const std::size_t comma = names.find(',');
    if (comma == std::string_view::npos) {
        return {"", std::string(names)};
    }
    return {std::string(names.substr(0, comma)), std::string(names.substr(comma + 1))};
}

}  // namespace

Command::Command(std::string name, std::string description)
    : m_name(std::move(name)), m_description(std::move(description)) {}

void Command::AddFlag(std::string_view names, std::string help, bool& target) {
    auto [shortName, name] = SplitNames(names);
    OptionSpec option;
    option.name = std::move(name);
    option.shortName = std::move(shortName);
    option.help = std::move(help);
    // Only the address is kept, so the caller's variable must live as long as it may be set.
    option.flag = &target;
    m_options.push_back(std::move(option));
    // m_timesGiven runs parallel to m_options; adding to one without the other breaks the
    // counting.
    m_timesGiven.push_back(0);
}

void Command::AddOption(std::string_view names, std::string valueName, std::string help,
                        Reader read, Use use) {
    auto [shortName, name] = SplitNames(names);
    m_options.push_back({.name = std::move(name),
                         .shortName = std::move(shortName),
                         .valueName = std::move(valueName),
                         .help = std::move(help),
                         .read = std::move(read),
                         .use = use});
    m_timesGiven.push_back(0);
}

void Command::AddOperand(std::string name, std::string help, Reader read, Use use) {
    m_operands.push_back({std::move(name), std::move(help), std::move(read), use});
}

Command& Command::AddCommand(std::string name, std::string description) {
    m_commands.push_back(std::make_unique<Command>(std::move(name), std::move(description)));
    m_commands.back()->m_parent = this;
    // The reference stays good when more subcommands are added, since the vector moves only the
    // pointers.
    return *m_commands.back();
}

void Command::Exclude(std::string first, std::string second) {
    m_exclusions.emplace_back(std::move(first), std::move(second));
}

void Command::Require(std::string option, std::string needed) {
    m_requirements.emplace_back(std::move(option), std::move(needed));
}

bool Command::Given(std::string_view optionName) const {
    const OptionSpec* option = FindOption(optionName);
    // An unknown name answers false, just like an option that was not given.
    return option != nullptr && TimesGiven(*option) > 0;
}

std::string Command::Path() const {
    return m_parent == nullptr ? m_name : m_parent->Path() + " " + m_name;
}

const OptionSpec* Command::FindOption(std::string_view name) const {
    for (const OptionSpec& option : m_options) {
        // Without the empty check, an empty name would match the first option that has no short
        // one.
        if (option.name == name || (!option.shortName.empty() && option.shortName == name)) {
            return &option;
        }
    }
    return nullptr;
}

Command* Command::FindCommand(std::string_view name) const {
    for (const auto& command : m_commands) {
        if (command->m_name == name) {
            return command.get();
        }
    }
    return nullptr;
}

void Command::CountGiven(const OptionSpec& option) {
    // The index is the distance from the first element, so the option must be the one inside
    // m_options, not a copy. Adding an option may move the elements and leave earlier pointers
    // from FindOption dangling.
    ++m_timesGiven[static_cast<std::size_t>(&option - m_options.data())];
}

int Command::TimesGiven(const OptionSpec& option) const {
    return m_timesGiven[static_cast<std::size_t>(&option - m_options.data())];
}

}  // namespace telvix::args
