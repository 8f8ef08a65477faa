/*
 * Connects the monitor to the broker on the owner loop: the publisher posts its closures to the
 * loop's queue, a timer ticks it, and requests go to the runner, whose replies return through the
 * publisher. The constructor only prepares; Start reports an unreadable password file or a failed
 * start, and Finish runs the loop again while the last messages leave.
 */
#include "cli/MonitorPublishing.h"

#include <iostream>

#include "cli/OwnerTimerIds.h"
#include "core/result/Outcome.h"
#include "publish/BrokerPassword.h"

namespace telvix::cli {

namespace {

constexpr const char* kPrefix = "telvix-cli monitor: mqtt: ";
constexpr std::chrono::milliseconds kTickPeriod{200};
constexpr std::chrono::milliseconds kDrainWait{2000};
constexpr std::chrono::milliseconds kLastStateWait{2000};

void Print(const std::string& message) {
    std::cerr << kPrefix << message << std::endl;
}

}  // namespace

MonitorPublishing::MonitorPublishing(const publish::PublishOptions& options, OwnerLoop& loop,
                                     LiveLink& link, LiveDecoder& decoder)
    : m_loop(loop), m_options(options) {
    publish::BrokerPassword password = publish::ReadBrokerPassword(options.passwordFile);
    // Only remembered here, since a constructor has no status to return; Start turns it into a
    // refusal.
    m_passwordUnreadable = !password.error.empty();
    if (m_passwordUnreadable) {
        Print("password file: " + password.error);
    }
    m_publisher = std::make_unique<publish::VehiclePublisher>(
        options, std::move(password),
        [&loop](std::function<void()> closure) { loop.Queue().Post(std::move(closure)); }, Print);
    if (options.allowCommands) {
        m_runner = std::make_unique<RemoteCommandRunner>(
            loop, link, decoder,
            [this](const nlohmann::ordered_json& reply) { m_publisher->Reply(reply); });
        m_publisher->SetRequestHandler(
            [this](const publish::RemoteRequest& request) { m_runner->OnRequest(request); });
    }
}

MonitorPublishing::~MonitorPublishing() {
    // The timer's callback holds this object, while the loop lives on, so the timer must not
    // outlast it.
    m_loop.Timers().Stop(kPublishTickTimer);
}

bool MonitorPublishing::Start() {
    if (m_passwordUnreadable) {
        return false;
    }
    if (const core::Outcome started = m_publisher->Start(); !started) {
        Print(started.Text());
        return false;
    }
    m_loop.Timers().Start(kPublishTickTimer, kTickPeriod, OwnerLoop::Clock::now(),
                          [this](int) { m_publisher->Tick(std::chrono::steady_clock::now()); });
    return true;
}

void MonitorPublishing::ListenTo(core::TelemetryFanOut& tee) {
    tee.Add(*m_publisher);
    if (m_runner) {
        tee.Add(*m_runner);
    }
}

// Holds the caller for about four seconds at most, two for the queued events and two for the last
// state.
void MonitorPublishing::Finish() {
    // What the broker can still take now need not wait on disk for the next start.
    m_loop.RunFor(kDrainWait, [this] {
        // Without a connection nothing can drain, so the wait ends at once.
        return m_publisher->PendingEvents() == 0 || !m_publisher->Connected();
    });
    m_publisher->BeginShutdown();
    m_loop.RunFor(kLastStateWait, [this] { return m_publisher->Finished(); });
}

}  // namespace telvix::cli
