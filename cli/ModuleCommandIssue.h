#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "core/protocol/CommandReply.h"
#include "core/protocol/CommandSender.h"

namespace telvix::cli {

// Sends a module command the way its button in the window does.
void IssueModuleCommand(core::CommandSender& sender, ModuleCommand command, std::uint32_t program);

// The reply's bytes as the receive log shows them, without the log's trailing blanks.
std::string ReplyText(const core::CommandReply& reply);

}  // namespace telvix::cli
