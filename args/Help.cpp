/*
 * Composes the help text of one command from its stored description. Each kind of content is first
 * turned into pairs of typed text and explanation, and Section then lays out those pairs in two
 * columns. The order is description, usage line, own options, options of the enclosing commands,
 * arguments, subcommands and footer. Nothing is printed here; the caller gets one string. Rules
 * between options appear as notes behind the explanation, before wrapping, so they count towards
 * the line width.
 */
#include "args/Help.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace telvix::args {

namespace {

using Entry = std::pair<std::string, std::string>;  // what is typed, what it does

std::string UsageLine(const Command& command) {
    std::string line = "Usage: " + command.Path() + " [OPTIONS]";
    for (const OperandSpec& operand : command.Operands()) {
        // Anything not strictly required is bracketed, repeatable operands included: a required
        // FILE shows as FILE, the others as [FILE].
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
        // A pair is stored once but noted at both options: whichever side equals `name`, the other
        // is listed. Null means the pair does not concern this option.
        const std::string* other = first == name ? &second : second == name ? &first : nullptr;
        if (other != nullptr) {
            list += (list.empty() ? "" : ", ") + *other;
        }
    }
    return list;
}

// "--replay": the option that `name` needs, if any.
std::string NeededBy(const Command& command, const std::string& name) {
    std::string list;
    for (const auto& [option, needed] : command.Requirements()) {
        // Unlike an exclusion this works one way: the needed option gets no note about the one
        // that depends on it.
        if (option == name) {
            list += (list.empty() ? "" : ", ") + needed;
        }
    }
    return list;
}

std::vector<Entry> OwnOptionEntries(const Command& command) {
    std::vector<Entry> entries;
    for (const OptionSpec& option : command.Options()) {
        // Gives "-v, --verbose" for a flag with both names and "--port PATH" for an option with a
        // value and no short name.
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
        if (const std::string needed = NeededBy(command, option.name); !needed.empty()) {
            help += " (only with " + needed + ")";
        }
        entries.emplace_back(std::move(typed), std::move(help));
    }
    return entries;
}

std::vector<Entry> OptionEntries(const Command& command) {
    // Help and version are not among the command's stored options, so they are added here.
    // Sections for outer commands use OwnOptionEntries directly and therefore do not repeat them.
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

// Help fits a terminal of this many columns; a description never gets fewer than
// kMinimumNoteWidth of them, so a very long option name pushes its notes onto the next line.
constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kMinimumNoteWidth = 32;

// The words of `help` in lines of at most `width` characters (a longer word gets a line of
// its own).
std::vector<std::string> WrapWords(const std::string& help, std::size_t width) {
    // Starting with one empty line means the result is never empty, so an entry without help still
    // ends its line in Section.
    std::vector<std::string> lines{""};
    std::size_t start = 0;
    while (start < help.size()) {
        // The last word has no space after it; the cap turns "not found" into the end of the text,
        // and the next start then ends the loop.
        const std::size_t end = std::min(help.find(' ', start), help.size());
        const std::string word = help.substr(start, end - start);
        start = end + 1;
        // Two spaces in a row yield an empty word, so runs of spaces shrink to one.
        if (word.empty()) {
            continue;
        }
        std::string& line = lines.back();
        // The 1 is the joining space. At width 10, "Print this help" fills the first line exactly
        // with "Print this" (5 + 1 + 4), and "help" starts the second.
        if (line.empty() || line.size() + 1 + word.size() <= width) {
            line += (line.empty() ? "" : " ") + word;
        } else {
            lines.push_back(word);
        }
    }
    return lines;
}

// A titled list with the descriptions lined up in one column, wrapped to the line width.
std::string Section(const std::string& title, const std::vector<Entry>& entries) {
    // No entries means no heading either, so HelpText can call this without checking first.
    if (entries.empty()) {
        return {};
    }
    std::size_t width = 0;
    for (const auto& [typed, help] : entries) {
        width = std::max(width, typed.size());
    }
    // Two spaces of indent and at least two of gap. A longest name of 13 characters puts the
    // descriptions at column 17; one of 50 would give 54 and is held at 48.
    const std::size_t column = std::min(2 + width + 2, kLineWidth - kMinimumNoteWidth);
    std::string text = "\n" + title + ":\n";
    for (const auto& [typed, help] : entries) {
        text.append("  ").append(typed);
        const std::size_t used = 2 + typed.size();
        // At column 48 a name of 44 characters still shares its line with the description, while
        // one of 45 sends it to the next. The test also keeps the subtraction below from going
        // under zero.
        if (used + 2 > column) {
            text.append("\n").append(column, ' ');
        } else {
            text.append(column - used, ' ');
        }
        const std::vector<std::string> lines = WrapWords(help, kLineWidth - column);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The first line is already in place after the padding above; only the following ones
            // need the indent.
            text.append(i == 0 ? 0 : column, ' ').append(lines[i]).append("\n");
        }
    }
    return text;
}

}  // namespace

std::string HelpText(const Command& command) {
    std::string text;
    for (const std::string& line : WrapWords(command.Description(), kLineWidth)) {
        text += line + "\n";
    }
    text += UsageLine(command);
    text += Section("Options", OptionEntries(command));
    // They may follow this command's name too.
    for (const Command* outer = command.Parent(); outer != nullptr; outer = outer->Parent()) {
        // Goes from the nearest enclosing command out to the program. A command without options of
        // its own adds no section.
        text += Section("Options of " + outer->Path(), OwnOptionEntries(*outer));
    }
    text += Section("Arguments", OperandEntries(command));
    text += Section("Commands", CommandEntries(command));
    if (!command.Footer().empty()) {
        // The footer is not wrapped, so its own line breaks and spacing survive.
        text += "\n" + command.Footer() + "\n";
    }
    return text;
}

}  // namespace telvix::args
