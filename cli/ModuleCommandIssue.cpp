/*
 * Turns a module command from the command line into the matching call on the sender, and trims a
 * reply's log text for printing.
 */
#include "cli/ModuleCommandIssue.h"

namespace telvix::cli {

void IssueModuleCommand(core::CommandSender& sender, ModuleCommand command, std::uint32_t program) {
    // Only WriteProgram uses the program number; the other commands ignore it.
    switch (command) {
        case ModuleCommand::ReadProgram:
            return sender.OnReadProgram();
        case ModuleCommand::WriteProgram:
            return sender.OnWriteProgram(program);
        case ModuleCommand::Reset:
            return sender.OnResetModule();
        case ModuleCommand::ClearB:
            return sender.OnClearB();
        case ModuleCommand::ClearF:
            return sender.OnClearF();
        case ModuleCommand::ClearD:
            return sender.OnClearD();
    }
}

std::string ReplyText(const core::CommandReply& reply) {
    std::string text = core::ReplyLogText(reply);
    // A text of nothing but blanks shrinks to empty, so emptiness is tested before back().
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

}  // namespace telvix::cli
