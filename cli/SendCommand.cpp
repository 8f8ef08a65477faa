#include "cli/SendCommand.h"

#include <chrono>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "cli/ExitStatus.h"
#include "cli/LiveDecoder.h"
#include "cli/LiveLink.h"
#include "cli/ModuleCommandIssue.h"
#include "cli/OutputErrors.h"
#include "cli/OwnerLoop.h"
#include "cli/PortMessageSink.h"
#include "core/model/TelemetryListener.h"
#include "core/protocol/ByteToHex.h"
#include "core/protocol/CommandReply.h"
#include "core/protocol/CommandSender.h"
#include "core/protocol/MonotonicClock.h"
#include "core/protocol/TransmitLog.h"
#include "serial/link/WakeUpPacer.h"
#include "serial/port/DevicePath.h"

namespace telvix::cli {

namespace {

using namespace std::chrono_literals;

constexpr const char* kTool = "telvix-cli send";
// A module sends about one frame a second: this hears a whole one even when the port opened
// just after a frame had begun.
constexpr std::chrono::milliseconds kListenTime = 1500ms;
constexpr std::chrono::milliseconds kReplyTime = 1000ms;

// What send needs to know of the reception: whether a frame has been heard, and the replies.
class SendObserver : public core::TelemetryListener {
  public:
    void OnFrame(const core::FrameEvent&) override { m_frameHeard = true; }
    void OnCrcError(const core::CrcErrorEvent&) override {}
    void OnReply(const core::ReplyEvent& event) override {
        if (!m_replied) {
            m_replied = true;
            m_reply = event.reply;
            m_readback = event.state.programReadback;
        }
    }

    // Replies that came before the command are not its answer.
    void ExpectReply() { m_replied = false; }

    bool FrameHeard() const { return m_frameHeard; }
    bool Replied() const { return m_replied; }
    const core::CommandReply& Reply() const { return m_reply; }
    std::string_view Readback() const { return m_readback.View(); }

  private:
    bool m_frameHeard = false;
    bool m_replied = false;
    core::CommandReply m_reply;
    core::ReadbackText m_readback;
};

// The transmit log pane of the window, as text on standard error.
class StderrTransmitLog : public core::TransmitLog {
  public:
    void Append(std::string_view text) override { std::cerr << text; }
    void AppendColored(std::string_view text, core::Color, core::Color) override {
        std::cerr << text;
    }
};

// The reply's bytes as the sent ones are logged: two hexadecimal digits each, blank-separated,
// so that a command and its answer read alike.
std::string ReplyBytesText(const core::CommandReply& reply) {
    std::string text;
    for (const std::uint8_t byte : reply.bytes) {
        text += (text.empty() ? "" : " ") + core::ByteToHex(byte);
    }
    return text;
}

void PrintReply(const SendObserver& observer, ModuleCommand command) {
    std::cout << "reply: " << ReplyBytesText(observer.Reply()) << '\n';
    // Only a Read Program reply carries the number.
    if (command == ModuleCommand::ReadProgram && observer.Reply().IsReadProgram()) {
        std::cout << "program: " << observer.Readback() << '\n';
    }
}

// The sleep state is in every frame; sending right after one also keeps the command and its
// wake-up pause clear of the next frame's bytes. False when the port failed.
bool ListenForAFrame(OwnerLoop& loop, const LiveLink& link, const SendObserver& observer,
                     const std::string& devicePath) {
    loop.RunFor(kListenTime, [&] { return observer.FrameHeard() || link.Failed(); });
    if (!link.Failed() && !observer.FrameHeard()) {
        std::cerr << kTool << ": " << devicePath << ": no telemetry frame within "
                  << kListenTime.count() << " ms; sending as to a module that is awake\n";
    }
    return !link.Failed();
}

// Sends the command as the window's button does and waits for the reply; the exit status.
int SendAndAwaitReply(OwnerLoop& loop, LiveLink& link, LiveDecoder& decoder, SendObserver& observer,
                      const SendSettings& settings) {
    core::SteadyClock clock;
    serial::WakeUpPacer pacer(link.Queue(), clock,
                              [&loop](std::chrono::nanoseconds delay, auto callback) {
                                  loop.Defer(delay, std::move(callback));
                              });
    StderrTransmitLog transmitLog;
    core::CommandSender sender(pacer, transmitLog, clock, decoder.Monitor().Indicators());
    sender.SetShowLog(settings.verbose);
    observer.ExpectReply();
    IssueModuleCommand(sender, settings.command, settings.program);

    loop.RunFor(kReplyTime, [&] { return observer.Replied() || link.Failed(); });
    if (link.Failed()) {
        return kExitFailure;
    }
    if (!observer.Replied()) {
        std::cerr << kTool << ": " << link.PortPath() << ": no reply to "
                  << CommandName(settings.command) << " within " << kReplyTime.count() << " ms\n";
        return kExitFailure;
    }
    PrintReply(observer, settings.command);
    return FinishOutput(std::cout);
}

}  // namespace

int RunSend(const SendSettings& settings) {
    const std::string devicePath = serial::DevicePathForPort(settings.port);
    OwnerLoop loop;
    LiveDecoder decoder(loop.Timers());
    SendObserver observer;
    core::SteadyClock eventClock;
    decoder.Monitor().SetListener(observer, eventClock);
    PortMessageSink messages(kTool, devicePath);
    LiveLink link(loop, devicePath, messages, [&decoder](std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) {
            decoder.OnByte(byte);
        }
    });
    if (!link.Open() || !ListenForAFrame(loop, link, observer, devicePath)) {
        return kExitFailure;
    }
    return SendAndAwaitReply(loop, link, decoder, observer, settings);
}

}  // namespace telvix::cli
