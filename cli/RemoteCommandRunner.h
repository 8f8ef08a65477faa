#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "cli/LiveDecoder.h"
#include "cli/LiveLink.h"
#include "cli/OwnerLoop.h"
#include "core/model/TelemetryListener.h"
#include "core/protocol/CommandSender.h"
#include "core/protocol/MonotonicClock.h"
#include "publish/RemoteRequest.h"
#include "serial/link/WakeUpPacer.h"

namespace telvix::cli {

// Runs module commands that came from the broker on the monitored link, as `send` would: the
// same names and program check, one command at a time, at most one a second, and answers each
// with its reply (and the read-back for read-program), or with why it was not sent.
class RemoteCommandRunner : public core::TelemetryListener {
  public:
    using Reply = std::function<void(const nlohmann::ordered_json& reply)>;
    static constexpr std::chrono::milliseconds kReplyTime{1000};
    static constexpr std::chrono::milliseconds kSpacing{1000};

    RemoteCommandRunner(OwnerLoop& loop, LiveLink& link, LiveDecoder& decoder, Reply reply);

    void OnRequest(const publish::RemoteRequest& request);

    void OnFrame(const core::FrameEvent&) override {}
    void OnCrcError(const core::CrcErrorEvent&) override {}
    void OnReply(const core::ReplyEvent& event) override;

  private:
    class SilentLog : public core::TransmitLog {
      public:
        void Append(std::string_view) override {}
        void AppendColored(std::string_view, core::Color, core::Color) override {}
    };
    struct Waiting {
        nlohmann::ordered_json id;
        ModuleCommand command = ModuleCommand::ReadProgram;
        unsigned serial = 0;
    };

    // Why the request cannot be sent now; empty when it can.
    std::string Refusal(const publish::RemoteRequest& request, ModuleCommand& command,
                        std::uint32_t& program) const;
    void OnTimeout(unsigned serial);

    OwnerLoop& m_loop;
    Reply m_reply;
    core::SteadyClock m_clock;
    serial::WakeUpPacer m_pacer;
    SilentLog m_log;
    core::CommandSender m_sender;
    std::optional<Waiting> m_waiting;
    std::optional<OwnerLoop::Clock::time_point> m_lastSent;
    unsigned m_serial = 0;
};

}  // namespace telvix::cli
