/*
 * Turns a broker request into one command on the link and one answer to the requester. OnRequest
 * either replies with a refusal at once or records the request in m_waiting, sends it and starts a
 * timeout; then OnReply or OnTimeout, whichever comes first, clears m_waiting and answers. The
 * serial number ties each timeout to its own request.
 */
#include "cli/RemoteCommandRunner.h"

#include <utility>

#include "cli/ModuleCommandIssue.h"
#include "core/protocol/ProgramNumber.h"
#include "encode/JsonState.h"

namespace telvix::cli {

// Members are initialized in the order the header declares them: m_clock comes before the pacer,
// and the pacer and m_log before the sender built on them. Keep that order.
RemoteCommandRunner::RemoteCommandRunner(OwnerLoop& loop, LiveLink& link, LiveDecoder& decoder,
                                         Reply reply)
    : m_loop(loop),
      m_reply(std::move(reply)),
      m_pacer(link.Queue(), m_clock,
              [&loop](std::chrono::nanoseconds delay, serial::WakeUpPacer::Callback callback) {
                  loop.Defer(delay, std::move(callback));
              }),
      m_sender(m_pacer, m_log, m_clock, decoder.Monitor().Indicators()) {
    m_sender.SetShowLog(false);
}

std::string RemoteCommandRunner::Refusal(const publish::RemoteRequest& request,
                                         ModuleCommand& command, std::uint32_t& program) const {
    const std::optional<ModuleCommand> named = ModuleCommandNamed(request.command);
    if (!named) {
        return "unknown command '" + request.command +
               "' (read-program, write-program, reset, clear-b, clear-f, clear-d)";
    }
    command = *named;
    if (command == ModuleCommand::WriteProgram) {
        const std::optional<std::uint32_t> digits =
            request.program ? core::ParseProgramDigits(*request.program) : std::nullopt;
        if (!digits) {
            return std::string("write-program needs \"program\": ") + kProgramDigitsNeeded;
        }
        program = *digits;
    }
    if (m_waiting) {
        return "busy: the previous command is still waiting for its reply";
    }
    // Measured from the sending, not from the reply: after a command answered in 200 ms, another
    // is refused for 800 ms more.
    if (m_lastSent && OwnerLoop::Clock::now() - *m_lastSent < kSpacing) {
        return "too soon: at most one command a second";
    }
    return {};
}

void RemoteCommandRunner::OnRequest(const publish::RemoteRequest& request) {
    ModuleCommand command = ModuleCommand::ReadProgram;
    std::uint32_t program = 0;
    if (const std::string refusal = Refusal(request, command, program); !refusal.empty()) {
        m_reply(publish::RemoteError(request.id, refusal));
        return;
    }
    const unsigned serial = ++m_serial;
    m_waiting = Waiting{request.id, command, serial};
    m_lastSent = OwnerLoop::Clock::now();
    IssueModuleCommand(m_sender, command, program);
    m_loop.Defer(kReplyTime, [this, serial] { OnTimeout(serial); });
}

void RemoteCommandRunner::OnReply(const core::ReplyEvent& event) {
    if (!m_waiting) {
        return;
    }
    nlohmann::ordered_json reply;
    reply["id"] = m_waiting->id;
    reply["command"] = CommandName(m_waiting->command);
    reply["reply"] = ReplyText(event.reply);
    // Only a Read Program reply carries the number.
    if (m_waiting->command == ModuleCommand::ReadProgram && event.reply.IsReadProgram()) {
        reply["program_readback"] = encode::Latin1ToUtf8(event.state.programReadback.View());
    }
    // Cleared before the callback runs, so that a request made from inside it does not find the
    // runner busy.
    m_waiting.reset();
    m_reply(reply);
}

void RemoteCommandRunner::OnTimeout(unsigned serial) {
    // An answered command leaves its timeout pending. If request 1 was answered and request 2 now
    // waits, the timer of 1 finds serial 2 and must not end it.
    if (!m_waiting || m_waiting->serial != serial) {
        return;
    }
    nlohmann::ordered_json reply = publish::RemoteError(
        m_waiting->id, "no reply within " + std::to_string(kReplyTime.count()) + " ms");
    reply["command"] = CommandName(m_waiting->command);
    m_waiting.reset();
    m_reply(reply);
}

}  // namespace telvix::cli
