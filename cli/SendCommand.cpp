#include "SendCommand.h"

#include <chrono>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "ExitStatus.h"
#include "LiveDecoder.h"
#include "LiveLink.h"
#include "OwnerLoop.h"
#include "PortMessageSink.h"
#include "display/ControlIds.h"
#include "port/DevicePath.h"
#include "protocol/CommandSender.h"
#include "protocol/MonotonicClock.h"
#include "protocol/TransmitLog.h"
#include "session/WakeUpPacer.h"

namespace telvix::cli {

namespace {

using namespace std::chrono_literals;

constexpr const char* kTool = "telvix-cli send";
// A module sends about one frame a second: this hears a whole one even when the port opened
// just after a frame had begun.
constexpr std::chrono::milliseconds kListenTime = 1500ms;
constexpr std::chrono::milliseconds kReplyTime = 1000ms;

// What send needs to know of the reception: whether a frame has been heard, and the replies.
class SendObserver : public ReceptionObserver {
  public:
    explicit SendObserver(const MemoryDisplay& display) : m_display(display) {}

    void OnFrameAccepted(std::string_view) override { m_frameHeard = true; }
    void OnFrameRejected() override {}
    void OnReply(std::string_view logText) override {
        if (!m_replied) {
            m_replied = true;
            m_replyLog = logText;
            m_readback = m_display.Text(ids::kProgramReadback);
        }
    }

    // Replies that came before the command are not its answer.
    void ExpectReply() {
        m_replied = false;
        m_replyLog.clear();
        m_readback.clear();
    }

    bool FrameHeard() const { return m_frameHeard; }
    bool Replied() const { return m_replied; }
    const std::string& ReplyLog() const { return m_replyLog; }
    const std::string& Readback() const { return m_readback; }

  private:
    const MemoryDisplay& m_display;
    bool m_frameHeard = false;
    bool m_replied = false;
    std::string m_replyLog;
    std::string m_readback;
};

// The transmit log pane of the window, as text on standard error.
class StderrTransmitLog : public TransmitLog {
  public:
    void Append(std::string_view text) override { std::cerr << text; }
    void AppendColored(std::string_view text, Color, Color) override { std::cerr << text; }
};

void Issue(CommandSender& sender, const SendSettings& settings) {
    switch (settings.command) {
        case ModuleCommand::ReadProgram:
            return sender.OnReadProgram();
        case ModuleCommand::WriteProgram:
            return sender.OnWriteProgram(settings.program);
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

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

void PrintReply(const SendObserver& observer, ModuleCommand command) {
    std::cout << "reply: " << TrimEnd(observer.ReplyLog()) << '\n';
    // Only a Read Program reply ("0xB6 0x41 ...") carries the number.
    const bool programReply = observer.ReplyLog().starts_with("0xB6 0x41 ");
    if (command == ModuleCommand::ReadProgram && programReply) {
        std::cout << "program: " << observer.Readback() << '\n';
    }
    std::cout.flush();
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
    SteadyClock clock;
    WakeUpPacer pacer(link.Queue(), clock, [&loop](std::chrono::nanoseconds delay, auto callback) {
        loop.Defer(delay, std::move(callback));
    });
    StderrTransmitLog transmitLog;
    CommandSender sender(pacer, transmitLog, clock, decoder.Monitor().Indicators());
    sender.SetShowLog(settings.verbose);
    observer.ExpectReply();
    Issue(sender, settings);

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
    return kExitOk;
}

}  // namespace

int RunSend(const SendSettings& settings) {
    const std::string devicePath = DevicePathForPort(settings.port);
    OwnerLoop loop;
    LiveDecoder decoder(loop.Timers());
    SendObserver observer(decoder.Display());
    decoder.Monitor().SetObserver(&observer);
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
