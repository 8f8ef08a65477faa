/*
 * Turns a list of arguments into calls to the readers and writes to the flags that the command
 * tree holds. Run makes one pass with a cursor: each argument goes to TakeOption or TakeWord, and
 * a word that names a subcommand moves the current command one level down. The first Stop ends the
 * pass; otherwise CheckComplete looks for what was left out once the arguments are used up. Values
 * are stored as they are met, so those read before an error stay in their targets.
 */
#include "args/Parse.h"

#include "args/Help.h"

namespace telvix::args {

namespace {

// Only the first two characters decide: "-5", "-.5" and also "-5abc" pass, and it is left to the
// reader to refuse the last one.
bool IsNegativeNumber(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-' &&
           ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '.');
}

// A lone "-" is an ordinary word. "--" does count as an option here, so Go has to test for it
// first.
bool LooksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-' && !IsNegativeNumber(argument);
}

// One pass over the arguments, from the program down the chain of subcommands they name.
class Run {
  public:
    Run(Command& program, const std::vector<std::string>& arguments)
        : m_program(program), m_current(&program), m_arguments(arguments) {}

    std::optional<Stop> Go() {
        m_program.MarkChosen();
        // The loop header does not advance the cursor, because TakeOption may take a second
        // argument as its option's value.
        for (m_next = 0; m_next < m_arguments.size();) {
            const std::string& argument = m_arguments[m_next++];
            std::optional<Stop> stop;
            // Only the first "--" is a marker; a second one is taken as an operand.
            if (!m_onlyOperands && argument == "--") {
                m_onlyOperands = true;
            } else if (!m_onlyOperands && LooksLikeOption(argument)) {
                stop = TakeOption(argument);
            } else {
                stop = TakeWord(argument);
            }
            if (stop) {
                return stop;
            }
        }
        return CheckComplete();
    }

  private:
    std::optional<Stop> TakeOption(const std::string& argument) {
        // Only long options are split, at the first '=': "--name=a=b" gives the name "--name" and
        // the value "a=b", while "-v=3" is looked up whole.
        const std::size_t equals =
            argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
        const std::string name = argument.substr(0, equals);
        // Kept optional to tell "--name=", whose empty value ReadValue refuses, from "--name",
        // which takes the next argument.
        std::optional<std::string> inlineValue;
        if (equals != std::string::npos) {
            inlineValue = argument.substr(equals + 1);
        }
        // Answered before any lookup or completeness check, so help works while required options
        // are still missing. It describes the command reached so far.
        if (name == "--help" || name == "-h") {
            return Stop{kExitSuccess, HelpText(*m_current), {}};
        }
        if (name == "--version" && !m_program.Version().empty()) {
            return Stop{kExitSuccess, m_program.Version() + "\n", {}};
        }
        auto [owner, option] = Find(name);
        if (option == nullptr) {
            return UsageError(*m_current, "unknown option " + Quoted(name));
        }
        // Flags return before the repeat check below, so giving one twice is no error.
        if (option->flag != nullptr) {
            if (inlineValue) {
                return UsageError(*owner, Quoted(name) + " takes no value");
            }
            *option->flag = true;
            owner->CountGiven(*option);
            return std::nullopt;
        }
        if (owner->TimesGiven(*option) > 0 && option->use != Use::Repeatable) {
            return UsageError(*owner, Quoted(name) + " is given more than once");
        }
        owner->CountGiven(*option);
        if (!inlineValue) {
            // "--offset -5" takes -5 as its value, but "--offset --other" is reported as a missing
            // value.
            if (m_next >= m_arguments.size() || LooksLikeOption(m_arguments[m_next])) {
                return UsageError(*owner,
                                  Quoted(name) + " needs a value (" + option->valueName + ")");
            }
            inlineValue = m_arguments[m_next++];
        }
        return ReadValue(*owner, name, option->read, *inlineValue);
    }

    std::optional<Stop> TakeWord(const std::string& word) {
        // While the current command has subcommands, a word must name one of them. After "--" that
        // lookup is skipped and the word is matched against the operands.
        if (!m_current->Commands().empty() && !m_onlyOperands) {
            Command* command = m_current->FindCommand(word);
            if (command == nullptr) {
                return UsageError(*m_current, "unknown command " + Quoted(word));
            }
            command->MarkChosen();
            m_current = command;
            // The count indexes the operands of the current command, so it starts again with each
            // subcommand.
            m_operandsTaken = 0;
            return std::nullopt;
        }
        if (m_operandsTaken >= m_current->Operands().size()) {
            return UsageError(*m_current, "unexpected argument " + Quoted(word));
        }
        const OperandSpec& operand = m_current->Operands()[m_operandsTaken++];
        return ReadValue(*m_current, operand.name, operand.read, word);
    }

    // The option in the current command or, failing that, in the commands above it.
    std::pair<Command*, const OptionSpec*> Find(const std::string& name) const {
        // The nearest command wins: an option of a subcommand hides one of the same name further
        // up.
        for (Command* command = m_current; command != nullptr; command = command->Parent()) {
            if (const OptionSpec* option = command->FindOption(name)) {
                return {command, option};
            }
        }
        return {nullptr, nullptr};
    }

    // A reader returns an empty string on success, otherwise the phrase for what it needs.
    // WholeNumber given "12x" for --count leads to "'--count' needs a whole number from 0 to
    // 18446744073709551615, not '12x'".
    static std::optional<Stop> ReadValue(const Command& command, const std::string& name,
                                         const Reader& read, const std::string& value) {
        if (value.empty()) {
            return UsageError(command, "empty value for " + Quoted(name));
        }
        if (const std::string needed = read(value); !needed.empty()) {
            return UsageError(command,
                              Quoted(name) + " needs " + needed + ", not " + Quoted(value));
        }
        return std::nullopt;
    }

    // What was left out, from the program down to the chosen subcommand.
    std::optional<Stop> CheckComplete() const {
        // Walks from the chosen command up through its parents, so an omission in the innermost
        // command is reported first.
        for (const Command* command = m_current; command != nullptr; command = command->Parent()) {
            if (auto stop = CheckOptions(*command)) {
                return stop;
            }
        }
        const auto& operands = m_current->Operands();
        // Operands are filled in order, so those from m_operandsTaken onwards are the ones not
        // given.
        for (std::size_t i = m_operandsTaken; i < operands.size(); ++i) {
            if (operands[i].use == Use::Required) {
                return UsageError(*m_current, Quoted(operands[i].name) + " is missing");
            }
        }
        if (m_current->CommandRequired()) {
            return UsageError(*m_current,
                              Quoted("COMMAND") + " is missing (" + CommandList(*m_current) + ")");
        }
        return std::nullopt;
    }

    static std::optional<Stop> CheckOptions(const Command& command) {
        for (const OptionSpec& option : command.Options()) {
            if (option.use == Use::Required && command.TimesGiven(option) == 0) {
                return UsageError(command, Quoted(option.name) + " is missing");
            }
        }
        for (const auto& [first, second] : command.Exclusions()) {
            if (command.Given(first) && command.Given(second)) {
                return UsageError(command,
                                  Quoted(first) + " cannot be used with " + Quoted(second));
            }
        }
        // Works one way only: the first option needs the second, but the second may be given
        // alone.
        for (const auto& [option, needed] : command.Requirements()) {
            if (command.Given(option) && !command.Given(needed)) {
                return UsageError(command,
                                  Quoted(option) + " cannot be used without " + Quoted(needed));
            }
        }
        return std::nullopt;
    }

    // "decode, monitor, send or ports".
    static std::string CommandList(const Command& command) {
        std::string list;
        const auto& commands = command.Commands();
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (i > 0) {
                // With three names, the second is preceded by ", " and the third by " or ".
                list += i + 1 == commands.size() ? " or " : ", ";
            }
            list += commands[i]->Name();
        }
        return list;
    }

    Command& m_program;
    Command* m_current;
    const std::vector<std::string>& m_arguments;
    std::size_t m_next = 0;
    std::size_t m_operandsTaken = 0;
    bool m_onlyOperands = false;
};

}  // namespace

std::optional<Stop> Parse(Command& program, const std::vector<std::string>& arguments) {
    return Run(program, arguments).Go();
}

Stop UsageError(const Command& command, const std::string& what) {
    const std::string path = command.Path();
    return Stop{kExitUsage, {}, path + ": " + what + " (see " + path + " --help)\n"};
}

std::string Quoted(const std::string& word) {
    // Control characters as \xHH, so that the message stays one line whatever was typed.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "'";
    for (const char c : word) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20,
        // so UTF-8 text would be escaped too.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            // The high half of the byte, then the low half: a newline, 0x0a, becomes \x0a.
            quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace telvix::args
