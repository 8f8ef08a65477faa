#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/model/LinkEvent.h"
#include "core/model/TelemetryListener.h"
#include "core/result/Outcome.h"
#include "publish/BrokerPassword.h"
#include "publish/DiskQueue.h"
#include "publish/MqttClient.h"
#include "publish/PublishOptions.h"
#include "publish/RemoteRequest.h"
#include "publish/StateThrottle.h"

namespace telvix::publish {

// Publishes one vehicle's reception under the URL's prefix:
//   PREFIX/status          "online", retained; "offline" (the last will) once it ends
//   PREFIX/state           the state object, retained, on indicator changes and at most 1/s
//   PREFIX/events          every event as its JSON line with "time" and "id" first, in order
//   PREFIX/dropped         {"dropped":N}, retained: events the full queue had to drop
//   PREFIX/link            the link's latest event (connected, lost, waiting, ...), retained
//   PREFIX/commands        "allowed" or "refused", retained: whether PREFIX/command is taken
//   PREFIX/command         requests, with remote commands allowed
//   PREFIX/command/reply   their answers
// Events go through the bounded disk queue and leave it only once the broker acknowledged
// them, a window of them at a time; after a reconnect or a restart the unacknowledged ones are
// sent again, so a subscriber may see an id twice (at-least-once, in order of id).
// Everything but the client's network thread runs on the owner's thread.
class VehiclePublisher : public core::TelemetryListener, public core::LinkEventListener {
  public:
    using Report = std::function<void(const std::string& message)>;
    using RequestHandler = std::function<void(const RemoteRequest& request)>;
    static constexpr std::size_t kWindow = 32;  // events in flight

    VehiclePublisher(PublishOptions options, BrokerPassword password, MqttClient::Post post,
                     Report report);
    ~VehiclePublisher() override;

    // Opens the queue and starts connecting; the reason when either is impossible.
    core::Outcome Start();
    // Takes requests from PREFIX/command; only called when commands are allowed.
    void SetRequestHandler(RequestHandler handler) { m_requestHandler = std::move(handler); }
    void Reply(const nlohmann::ordered_json& reply);
    // Sends a state that waited for its period; call a few times a second.
    void Tick(StateThrottle::Clock::time_point now);

    // Sends the state that waits for its period; Finished() tells when the broker has it (or
    // is not there). Ending the connection then has the broker announce "offline".
    void BeginShutdown();
    bool Finished() const { return !m_connected || m_lastMid < 0; }
    bool Connected() const { return m_connected; }

    void OnFrame(const core::FrameEvent& event) override;
    void OnCrcError(const core::CrcErrorEvent& event) override;
    void OnReply(const core::ReplyEvent& event) override;
    // The link's state is news only while it holds: the latest is kept by the broker, and one
    // missed while the broker was away is replaced by the next rather than queued.
    void OnLinkEvent(const core::LinkEvent& event) override;

    // A queue that cannot be written loses events, and a connection another monitor took over
    // would only be taken back in turn: the owner should end.
    const std::string& Error() const;
    std::size_t PendingEvents() const { return m_queue ? m_queue->Pending().size() : 0; }

  private:
    std::string Topic(const char* leaf) const { return m_options.url->prefix + "/" + leaf; }
    void Enqueue(const std::string& line, const core::TelemetrySnapshot& state);
    int PublishState(const std::string& state);
    void PublishDropped();
    void PublishLink();
    void SendPending();
    void OnConnected();
    void ForgetConnection();
    void OnDisconnected(const std::string& reason);
    void OnTakenOver(const std::string& sign);
    void OnPublished(int mid, int reasonCode);
    void OnSubscribed(bool granted);
    void OnMessage(const std::string& topic, const std::string& payload);
    void AdvanceDelivered();
    void ReportRefusal(const std::string& topic, int reasonCode);
    // Notes the queue's first failure, which Error() then tells.
    void KeepQueueFailure(core::Outcome outcome);
    // Keeps the message id to tell a refusal on `topic` by; the id is -1 when not published.
    int NoteTopic(const core::OutcomeOf<int>& published, const char* leaf);

    PublishOptions m_options;
    std::string m_clientId;
    Report m_report;
    std::unique_ptr<DiskQueue> m_queue;
    std::unique_ptr<MqttClient> m_client;
    StateThrottle m_state;
    RequestHandler m_requestHandler;
    bool m_connected = false;
    std::string m_lastReason;
    std::map<int, std::uint64_t> m_inFlight;   // message id -> event id
    std::map<int, std::string> m_otherTopics;  // message id -> topic, for refusals
    std::set<std::uint64_t> m_acknowledged;    // event ids acknowledged ahead of older ones
    std::uint64_t m_nextToSend = 0;            // event id
    std::uint64_t m_droppedReported = 0;
    std::set<std::string> m_refusedTopics;
    std::string m_lastLink;  // the latest link event's line, for the broker
    int m_lastMid = -1;      // the last message before the end, until acknowledged
    core::Outcome m_queueFailure;
    std::string m_error;
};

}  // namespace telvix::publish
