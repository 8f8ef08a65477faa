#include "Help.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace telvix::args {

namespace {

using Entry = std::pair<std::string, std::string>;  // what is typed, what it does

std::string UsageLine(const Command& command) {
    std::string line = "Usage: " + command.Path() + " [OPTIONS]";
    for (const OperandSpec& operand : command.Operands()) {
        line += operand.use == Use::Required ? " " + operand.name : " [" + operand.name + "]";
    }
    if (!command.Commands().empty()) {
        line += command.CommandRequired() ? " COMMAND" : " [COMMAND]";
    }
    return line + "\n";
}

// "--flood, --replay": the options that cannot be given together with `name`.
std::string ExcludedWith(const Command& command, const std::string& name) {
    std::string list;
    for (const auto& [first, second] : command.Exclusions()) {
        const std::string* other = first == name ? &second : second == name ? &first : nullptr;
        if (other != nullptr) {
            list += (list.empty() ? "" : ", ") + *other;
        }
    }
    return list;
}

std::vector<Entry> OwnOptionEntries(const Command& command) {
    std::vector<Entry> entries;
    for (const OptionSpec& option : command.Options()) {
        std::string typed =
            option.shortName.empty() ? option.name : option.shortName + ", " + option.name;
        if (!option.valueName.empty()) {
            typed += " " + option.valueName;
        }
        std::string help = option.help;
        if (option.use == Use::Required) {
            help += " (required)";
        }
        if (const std::string excluded = ExcludedWith(command, option.name); !excluded.empty()) {
            help += " (not with " + excluded + ")";
        }
        entries.emplace_back(std::move(typed), std::move(help));
    }
    return entries;
}

std::vector<Entry> OptionEntries(const Command& command) {
    std::vector<Entry> entries{{"-h, --help", "Print this help and exit"}};
    if (!command.Version().empty()) {
        entries.emplace_back("--version", "Print the version and exit");
    }
    for (Entry& entry : OwnOptionEntries(command)) {
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<Entry> CommandEntries(const Command& command) {
    std::vector<Entry> entries;
    for (const auto& subcommand : command.Commands()) {
        entries.emplace_back(subcommand->Name(), subcommand->Description());
    }
    return entries;
}

std::vector<Entry> OperandEntries(const Command& command) {
    std::vector<Entry> entries;
    for (const OperandSpec& operand : command.Operands()) {
        entries.emplace_back(operand.name, operand.help);
    }
    return entries;
}

// A titled list with the descriptions lined up in one column.
std::string Section(const std::string& title, const std::vector<Entry>& entries) {
    if (entries.empty()) {
        return {};
    }
    std::size_t width = 0;
    for (const auto& [typed, help] : entries) {
        width = std::max(width, typed.size());
    }
    std::string text = "\n" + title + ":\n";
    for (const auto& [typed, help] : entries) {
        text.append("  ").append(typed).append(width - typed.size() + 2, ' ');
        text.append(help).append("\n");
    }
    return text;
}

}  // namespace

std::string HelpText(const Command& command) {
    std::string text = command.Description() + "\n" + UsageLine(command);
    text += Section("Options", OptionEntries(command));
    // They may follow this command's name too.
    for (const Command* outer = command.Parent(); outer != nullptr; outer = outer->Parent()) {
        text += Section("Options of " + outer->Path(), OwnOptionEntries(*outer));
    }
    text += Section("Arguments", OperandEntries(command));
    text += Section("Commands", CommandEntries(command));
    if (!command.Footer().empty()) {
        text += "\n" + command.Footer() + "\n";
    }
    return text;
}

}  // namespace telvix::args
