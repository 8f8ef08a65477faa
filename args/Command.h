#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telvix::args {

// Takes the text of an option's value or of an operand into the caller's variable. Returns
// nothing when the text is usable; otherwise what is needed instead ("a whole number",
// "jsonl or csv"), which the usage error quotes.
using Reader = std::function<std::string(const std::string& text)>;

// How often an option or operand may or must be given.
enum class Use { Optional, Required, Repeatable };

// An option such as "--port PATH" or a flag such as "-v, --verbose".
struct OptionSpec {
    std::string name;       // "--port"
    std::string shortName;  // "-v", or empty
    std::string valueName;  // "PATH"; empty for a flag, which takes no value
    std::string help;
    Reader read;           // options with a value
    bool* flag = nullptr;  // flags: set when given
    Use use = Use::Optional;
};

// A word without a dash that carries a value, such as the FILE of `decode FILE`.
struct OperandSpec {
    std::string name;  // "FILE", as help and errors show it
    std::string help;
    Reader read;
    Use use = Use::Optional;
};

// What a program, or one of its subcommands, accepts: options, operands and further
// subcommands. Built by the program's parser, filled in by Parse (see Parse.h), then asked which
// subcommand was chosen and which options were given. --help is always accepted.
class Command {
  public:
    Command(std::string name, std::string description);
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // The program's version line; --version then prints it (the top command only).
    void SetVersion(std::string text) { m_version = std::move(text); }
    // Text after the option list in the help.
    void SetFooter(std::string text) { m_footer = std::move(text); }

    // names: "--demo" or "-v,--verbose".
    void AddFlag(std::string_view names, std::string help, bool& target);
    void AddOption(std::string_view names, std::string valueName, std::string help, Reader read,
                   Use use = Use::Optional);
    void AddOperand(std::string name, std::string help, Reader read, Use use = Use::Optional);
    Command& AddCommand(std::string name, std::string description);
    // One of the subcommands must be given.
    void RequireCommand() { m_commandRequired = true; }
    // The two options (long names) cannot be given together.
    void Exclude(std::string first, std::string second);
    // The option (long name) means something only with the other one, and is refused without
    // it rather than ignored.
    void Require(std::string option, std::string needed);

    // After parsing.
    bool Chosen() const { return m_chosen; }
    bool Given(std::string_view optionName) const;

    const std::string& Name() const { return m_name; }
    const std::string& Description() const { return m_description; }
    const std::string& Version() const { return m_version; }
    const std::string& Footer() const { return m_footer; }
    const Command* Parent() const { return m_parent; }
    Command* Parent() { return m_parent; }
    // The name as typed, from the program on: "telvix-cli send".
    std::string Path() const;
    bool CommandRequired() const { return m_commandRequired; }

    const std::vector<OptionSpec>& Options() const { return m_options; }
    const std::vector<OperandSpec>& Operands() const { return m_operands; }
    const std::vector<std::unique_ptr<Command>>& Commands() const { return m_commands; }
    const std::vector<std::pair<std::string, std::string>>& Exclusions() const {
        return m_exclusions;
    }
    // Each option with the one it needs.
    const std::vector<std::pair<std::string, std::string>>& Requirements() const {
        return m_requirements;
    }

    // For the parser.
    const OptionSpec* FindOption(std::string_view name) const;
    Command* FindCommand(std::string_view name) const;
    void MarkChosen() { m_chosen = true; }
    void CountGiven(const OptionSpec& option);
    int TimesGiven(const OptionSpec& option) const;

  private:
    std::string m_name;
    std::string m_description;
    std::string m_version;
    std::string m_footer;
    Command* m_parent = nullptr;
    std::vector<OptionSpec> m_options;
    std::vector<int> m_timesGiven;  // per option
    std::vector<OperandSpec> m_operands;
    std::vector<std::unique_ptr<Command>> m_commands;
    std::vector<std::pair<std::string, std::string>> m_exclusions;
    std::vector<std::pair<std::string, std::string>> m_requirements;
    bool m_commandRequired = false;
    bool m_chosen = false;
};

}  // namespace telvix::args
