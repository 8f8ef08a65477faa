/*
 * Publishes a vehicle's telemetry over MQTT and takes remote commands back. Frames, CRC errors and
 * replies go to a disk queue first and leave it once acknowledged; state, link and drop count are
 * retained texts, sent anew on each connection. Start opens the queue before the client, because
 * the connection handlers use it unchecked. Message ids tie acknowledgements to events or other
 * topics, and lose their meaning when the connection ends.
 */
#include "publish/VehiclePublisher.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <algorithm>
#include <sstream>

#include "encode/JsonEventWriter.h"
#include "encode/JsonState.h"
#include "publish/EventStamp.h"
#include "publish/PresenceTexts.h"

namespace telvix::publish {

VehiclePublisher::VehiclePublisher(PublishOptions options, BrokerPassword password,
                                   MqttClient::Post post, Report report)
    : m_options(std::move(options)),
      m_clientId(ClientIdFor(m_options)),
      m_report(std::move(report)) {
    ConnectionSettings settings = BrokerConnection(m_options, std::move(password));
    settings.clientId = m_clientId;
    // The broker publishes this when the connection breaks, replacing the "online" that
    // OnConnected retains on the same topic.
    settings.willTopic = Topic("status");
    settings.willPayload = kOffline;
    MqttClient::Handlers handlers;
    handlers.connected = [this] { OnConnected(); };
    handlers.disconnected = [this](const std::string& reason) { OnDisconnected(reason); };
    handlers.published = [this](int mid, int reasonCode) { OnPublished(mid, reasonCode); };
    handlers.subscribed = [this](int, bool granted) { OnSubscribed(granted); };
    handlers.message = [this](const std::string& topic, const std::string& payload) {
        OnMessage(topic, payload);
    };
    handlers.takenOver = [this](const std::string& sign) { OnTakenOver(sign); };
    m_client =
        std::make_unique<MqttClient>(std::move(settings), std::move(post), std::move(handlers));
}

VehiclePublisher::~VehiclePublisher() {
    // The handlers capture this object, so the client is stopped before any member goes.
    m_client->Stop();
}

core::Outcome VehiclePublisher::Start() {
    auto queue = std::make_unique<DiskQueue>(QueueDirectoryFor(m_options), m_options.queueBytes);
    if (core::Outcome opened = queue->Open(); !opened) {
        // With the queue unopened, m_queue stays null: Enqueue ignores events, and the client is
        // never started.
        m_queueFailure = opened;
        return opened;
    }
    m_queue = std::move(queue);
    // Drops already counted when the queue opens are not reported as new ones.
    m_droppedReported = m_queue->Dropped();
    // Sending begins with the oldest event left from before, or with the next new one when nothing
    // is pending.
    m_nextToSend = m_queue->NextId();
    if (!m_queue->Pending().empty()) {
        m_nextToSend = m_queue->Pending().front().id;
    }
    return m_client->Start();
}

const std::string& VehiclePublisher::Error() const {
    // A queue failure takes precedence over the take-over message.
    return !m_queueFailure ? m_queueFailure.Text() : m_error;
}

void VehiclePublisher::KeepQueueFailure(core::Outcome outcome) {
    // The first failure is kept; later ones would hide the cause.
    if (m_queueFailure && !outcome) {
        m_queueFailure = std::move(outcome);
    }
}

// Remembers which topic a message id belongs to, so that OnPublished can tell it from an event and
// name the topic if it is refused. Returns -1 when the client did not take the message.
int VehiclePublisher::NoteTopic(const core::OutcomeOf<int>& published, const char* leaf) {
    if (!published) {
        return -1;
    }
    m_otherTopics[*published] = Topic(leaf);
    return *published;
}

void VehiclePublisher::OnFrame(const core::FrameEvent& event) {
    std::ostringstream line;
    encode::JsonEventWriter(line).OnFrame(event);
    Enqueue(line.str(), event.state);
}

void VehiclePublisher::OnCrcError(const core::CrcErrorEvent& event) {
    std::ostringstream line;
    encode::JsonEventWriter(line).OnCrcError(event);
    Enqueue(line.str(), event.state);
}

void VehiclePublisher::OnReply(const core::ReplyEvent& event) {
    std::ostringstream line;
    encode::JsonEventWriter(line).OnReply(event);
    Enqueue(line.str(), event.state);
}

void VehiclePublisher::OnLinkEvent(const core::LinkEvent& event) {
    std::ostringstream line;
    encode::JsonEventWriter(line).OnLinkEvent(event);
    nlohmann::ordered_json json;
    // Set first, so that it leads the line: ordered_json keeps insertion order.
    json["time"] = IsoUtcMillis(std::chrono::system_clock::now());
    json.update(nlohmann::ordered_json::parse(line.str()));
    m_lastLink = json.dump();
    PublishLink();
}

// Kept until the broker is there: the link is often connected before the broker is.
void VehiclePublisher::PublishLink() {
    NoteTopic(m_client->Publish(Topic("link"), m_lastLink, true), "link");
}

void VehiclePublisher::Enqueue(const std::string& line, const core::TelemetrySnapshot& state) {
    // After a queue failure the state is no longer offered either.
    if (!m_queue || !m_queueFailure) {
        return;
    }
    // Read before the append, because the stored line itself carries the id.
    const std::uint64_t id = m_queue->NextId();
    KeepQueueFailure(m_queue->Append(StampEvent(line, std::chrono::system_clock::now(), id)));
    // Appending to a full queue drops the oldest events.
    if (m_queue->Dropped() != m_droppedReported) {
        PublishDropped();
    }
    if (std::optional<std::string> text =
            m_state.Offer(encode::StateJson(state), StateThrottle::Clock::now())) {
        PublishState(*text);
    }
    SendPending();
}

void VehiclePublisher::Tick(StateThrottle::Clock::time_point now) {
    // Offer decides only when a new state comes, so a waiting one depends on this being called
    // regularly.
    if (std::optional<std::string> text = m_state.Due(now)) {
        PublishState(*text);
    }
}

// Only the latest state matters: one the broker missed is replaced by the next.
int VehiclePublisher::PublishState(const std::string& state) {
    return NoteTopic(m_client->Publish(Topic("state"), state, true), "state");
}

void VehiclePublisher::PublishDropped() {
    const std::uint64_t dropped = m_queue->Dropped();
    // OnConnected also calls this with an unchanged count, which is published but not reported
    // again. With 3 reported and 5 now, the report says 2 dropped, 5 in all.
    if (dropped != m_droppedReported) {
        m_report("the queue is full: dropped the oldest " +
                 std::to_string(dropped - m_droppedReported) + " events, " +
                 std::to_string(dropped) + " in all");
        m_droppedReported = dropped;
    }
    nlohmann::ordered_json json;
    json["time"] = IsoUtcMillis(std::chrono::system_clock::now());
    json["dropped"] = dropped;
    NoteTopic(m_client->Publish(Topic("dropped"), json.dump(), true), "dropped");
    // Ids below the oldest pending one are gone.
    if (!m_queue->Pending().empty()) {
        // Moves forward only: if the oldest pending id is 14, a position of 10 becomes 14, but 20
        // stays, so events in flight are not sent twice.
        m_nextToSend = std::max(m_nextToSend, m_queue->Pending().front().id);
    }
}

void VehiclePublisher::SendPending() {
    if (!m_connected) {
        return;
    }
    const std::deque<DiskQueue::Record>& pending = m_queue->Pending();
    // Pending ids ascend, as the binary search requires. With 5, 6 and 9 pending and 7 next to
    // send, it starts at 9.
    auto next = std::lower_bound(
        pending.begin(), pending.end(), m_nextToSend,
        [](const DiskQueue::Record& record, std::uint64_t id) { return record.id < id; });
    // At most kWindow events await acknowledgement; OnPublished calls again as places become free.
    while (m_inFlight.size() < kWindow && next != pending.end()) {
        const core::OutcomeOf<int> mid = m_client->Publish(Topic("events"), next->text, false);
        if (!mid) {
            return;  // the connection went; the disconnect notification follows
        }
        // The position advances only for a message the client took, so a failed one is tried
        // again.
        m_inFlight[*mid] = next->id;
        m_nextToSend = next->id + 1;
        ++next;
    }
}

void VehiclePublisher::OnConnected() {
    // Set before SendPending below, which does nothing without it.
    m_connected = true;
    m_lastReason.clear();
    m_report("connected to " + m_options.url->host + ":" + std::to_string(m_options.url->port));
    // Not taken only when the connection went again: the next one publishes it anew.
    static_cast<void>(m_client->Publish(Topic("status"), kOnline, true));
    if (!m_state.Latest().empty()) {
        PublishState(m_state.Latest());
    }
    if (m_queue->Dropped() > 0) {
        PublishDropped();
    }
    if (!m_lastLink.empty()) {
        PublishLink();
    }
    // Viewers offer their command buttons by this; it replaces what an earlier run left.
    // Not taken only when the connection went again, as the status above.
    static_cast<void>(
        m_client->Publish(Topic("commands"), m_options.allowCommands ? kAllowed : kRefused, true));
    if (m_options.allowCommands) {
        static_cast<void>(m_client->Subscribe(Topic("command")));
    }
    SendPending();
}

// What was in flight may or may not have reached the broker: it is sent again, oldest first.
void VehiclePublisher::ForgetConnection() {
    m_connected = false;
    m_inFlight.clear();
    m_otherTopics.clear();
    // Events acknowledged ahead of an older one are forgotten too. If 6 was acknowledged but 5 was
    // not, both are sent again, so subscribers may see an event twice; its id stays the same.
    m_acknowledged.clear();
    m_lastMid = -1;
    if (!m_queue->Pending().empty()) {
        m_nextToSend = m_queue->Pending().front().id;
    }
}

void VehiclePublisher::OnDisconnected(const std::string& reason) {
    // Read before ForgetConnection clears it.
    const bool wasConnected = m_connected;
    ForgetConnection();
    // Failed retries with an unchanged reason are reported once, not at every attempt.
    if (wasConnected || reason != m_lastReason) {
        m_report(m_options.url->host + ":" + std::to_string(m_options.url->port) + ": " + reason +
                 "; keeping events on disk until it is back");
    }
    m_lastReason = reason;
}

// Another monitor connected with this one's client id, most likely one that publishes under the
// same prefix. Reconnecting would take the id back and the two would drop each other in turn,
// the vehicle flapping between online and offline; this one ends instead, its events kept.
void VehiclePublisher::OnTakenOver(const std::string& sign) {
    ForgetConnection();
    m_error = m_options.url->host + ":" + std::to_string(m_options.url->port) + ": " + sign +
              ": most likely another monitor is publishing under the prefix '" +
              m_options.url->prefix +
              "'. Stopped rather than take turns with it; give each monitor its own prefix, or "
              "its own client id with --mqtt-client-id ID";
}

void VehiclePublisher::OnPublished(int mid, int reasonCode) {
    if (mid == m_lastMid) {
        m_lastMid = -1;
    }
    // Looked up first, since only events move the queue on.
    if (const auto other = m_otherTopics.find(mid); other != m_otherTopics.end()) {
        ReportRefusal(other->second, reasonCode);
        m_otherTopics.erase(other);
        return;
    }
    // The status and commands texts are not noted anywhere, so their acknowledgements match
    // nothing here either.
    const auto event = m_inFlight.find(mid);
    if (event == m_inFlight.end()) {
        return;  // sent over a connection that has gone since
    }
    ReportRefusal(Topic("events"), reasonCode);
    // A refused event counts as acknowledged as well; otherwise it would hold back every later one
    // in AdvanceDelivered.
    m_acknowledged.insert(event->second);
    m_inFlight.erase(event);
    AdvanceDelivered();
    SendPending();
}

// The queue forgets an event once it and every older one were acknowledged.
void VehiclePublisher::AdvanceDelivered() {
    // 0 stands for none. With 5 to 8 pending and 5, 6 and 8 acknowledged, this ends at 6, and 8
    // waits for 7.
    std::uint64_t delivered = 0;
    for (const DiskQueue::Record& record : m_queue->Pending()) {
        if (!m_acknowledged.contains(record.id)) {
            break;
        }
        delivered = record.id;
    }
    if (delivered == 0) {
        return;
    }
    // Erasing by range also removes ids of events the queue has dropped meanwhile.
    m_acknowledged.erase(m_acknowledged.begin(), m_acknowledged.upper_bound(delivered));
    KeepQueueFailure(m_queue->MarkDelivered(delivered));
}

void VehiclePublisher::ReportRefusal(const std::string& topic, int reasonCode) {
    // The topic is inserted only for a refusal, and each topic is reported once, however many
    // messages follow.
    if (reasonCode < MQTT_RC_UNSPECIFIED || !m_refusedTopics.insert(topic).second) {
        return;
    }
    m_report("the broker refused to take messages on " + topic + ": " +
             mosquitto_reason_string(reasonCode) + " (check the user's access list)");
}

void VehiclePublisher::OnSubscribed(bool granted) {
    if (!granted) {
        m_report("the broker refused the subscription to " + Topic("command") +
                 ": not authorised; remote commands cannot arrive (check the user's access list)");
    }
}

void VehiclePublisher::OnMessage(const std::string& topic, const std::string& payload) {
    // Without a request handler a command is ignored, with no reply.
    if (topic != Topic("command") || !m_requestHandler) {
        return;
    }
    std::variant<RemoteRequest, nlohmann::ordered_json> request = ParseRemoteRequest(payload);
    if (const auto* refusal = std::get_if<nlohmann::ordered_json>(&request)) {
        Reply(*refusal);
        return;
    }
    m_requestHandler(std::get<RemoteRequest>(request));
}

void VehiclePublisher::Reply(const nlohmann::ordered_json& reply) {
    // Not retained, so that a later subscriber does not receive an old answer.
    NoteTopic(m_client->Publish(Topic("command/reply"), reply.dump(), false), "command/reply");
}

void VehiclePublisher::BeginShutdown() {
    // Subscribers keep the retained state: it should be the last one.
    if (std::optional<std::string> text = m_state.Flush()) {
        // Holds the id of the final state until its acknowledgement or the loss of the connection
        // resets it to -1; it is -1 at once if the client did not take the message.
        m_lastMid = PublishState(*text);
    }
}

}  // namespace telvix::publish
