/*
 * Keeps a live picture of one vehicle from what the broker delivers and sends commands back to it.
 * Start builds a client whose handlers lead into this object; a connection brings the
 * subscriptions, and OnMessage then sorts each payload by topic into a kept text, received bytes
 * or a command's answer. The kept status and commands texts decide through CommandsAllowed whether
 * SendCommand may send, and the ids it notes are those OnCommandReply accepts answers for. Stop
 * forgets what was learned but keeps the options, the handlers and the command counter, so Start
 * can follow it.
 */
#include "publish/VehicleViewer.h"

#include <random>
#include <utility>

#include "publish/PresenceTexts.h"
#include "publish/ReceptionBytes.h"

namespace telvix::publish {

namespace {

// The topics read, as opposed to "command", which is only written to. A leaf added here also needs
// its branch in OnMessage, which ignores topics it does not know.
constexpr const char* kLeaves[] = {"status", "state",    "events",
                                   "link",   "commands", "command/reply"};

// Several windows may watch the same vehicle: each needs its own client id, or the broker
// would drop one connection for the other.
std::string ViewerClientId(const BrokerUrl& url) {
    std::random_device random;
    return "telvix-viewer/" + url.prefix + "/" + std::to_string(random());
}

}  // namespace

// The frame queue's callbacks hold this object's address, so the viewer has to stay where it was
// built.
VehicleViewer::VehicleViewer(PublishOptions options, MqttClient::Post post, Handlers handlers)
    : m_options(std::move(options)),
      m_post(std::move(post)),
      m_handlers(std::move(handlers)),
      m_frames([this] { return CommandsAllowed(); },
               [this](const CommandRequest& request) { SendCommand(request); }) {}

VehicleViewer::~VehicleViewer() {
    // A viewer still running calls the changed handler once more from here, so what that handler
    // uses must still exist.
    Stop();
}

std::string VehicleViewer::EntryName() const {
    return EntryNameOf(*m_options.url);
}

std::string VehicleViewer::EntryNameOf(const BrokerUrl& url) {
    return "mqtt: " + url.prefix;
}

core::Outcome VehicleViewer::Start() {
    // Makes Start a restart as well: without a client this does nothing, and after a failure below
    // the viewer is left stopped.
    Stop();
    BrokerPassword password = ReadBrokerPassword(m_options.passwordFile);
    if (!password.error.empty()) {
        return core::Outcome::Failure("password file: " + password.error);
    }
    ConnectionSettings settings = BrokerConnection(m_options, std::move(password));
    settings.clientId = ViewerClientId(settings.url);
    // Only the token's lifetime counts, not its value. Each Start makes a new one, so leftovers of
    // an earlier client cannot pass as the new client's.
    m_alive = std::make_shared<int>(0);
    MqttClient::Post guarded =
        [post = m_post, alive = std::weak_ptr<int>(m_alive)](std::function<void()> notification) {
            // The token is tested when the notification runs, not when it is posted: one already
            // waiting in the owner's queue when Stop is called finds the token gone and does
            // nothing. The test holds for the whole call because Stop runs on that same thread.
            post([alive, notification = std::move(notification)] {
                if (alive.lock()) {
                    notification();
                }
            });
        };
    MqttClient::Handlers handlers;
    handlers.connected = [this] { OnConnected(); };
    handlers.disconnected = [this](const std::string& reason) { OnDisconnected(reason); };
    // Acknowledgements are not followed up: what became of a command is told on command/reply.
    handlers.published = [](int, int) {};
    handlers.subscribed = [this](int mid, bool granted) { OnSubscribed(mid, granted); };
    handlers.message = [this](const std::string& topic, const std::string& payload) {
        OnMessage(topic, payload);
    };
    // Its id is drawn at random, so another client with it is unlikely; Stop and Start draw a
    // new one.
    handlers.takenOver = [this](const std::string& sign) {
        // Handled as a lost connection, with the advice as its reason for StatusText to show. The
        // client object stays, so Running() remains true until Stop.
        OnDisconnected(sign + "; Stop and Start again");
    };
    m_client =
        std::make_unique<MqttClient>(std::move(settings), std::move(guarded), std::move(handlers));
    if (core::Outcome started = m_client->Start(); !started) {
        // Without this, Running() would be true for a client that never started.
        m_client.reset();
        m_alive.reset();
        return started;
    }
    Changed();
    return core::Outcome::Ok();
}

void VehicleViewer::Stop() {
    if (!m_client) {
        return;
    }
    // Released before the client, so that a notification posted while the client is being
    // destroyed is dropped too.
    m_alive.reset();
    m_client.reset();
    m_connected = false;
    m_disconnectReason.clear();
    m_status.clear();
    m_link.clear();
    m_state.clear();
    m_commands.clear();
    m_subscriptions.clear();
    m_recentIds.clear();
    m_recentOrder.clear();
    // m_nextCommandId is left alone on purpose: after commands 1 to 3 and a restart the next is 4,
    // so a late answer to 3 matches nothing.
    m_sentCommands.clear();
    Changed();
}

bool VehicleViewer::CommandsAllowed() const {
    // The connection is tested too because the status and commands texts outlive a disconnection
    // and may still read "online" and "allowed".
    return m_connected && m_status == kOnline && m_commands == kAllowed;
}

std::string VehicleViewer::StatusText() const {
    std::string text = "Remote " + m_options.url->prefix + ": ";
    if (!m_client) {
        return text + "stopped";
    }
    if (!m_connected) {
        return text + "broker not connected" +
               (m_disconnectReason.empty() ? "" : " (" + m_disconnectReason + ")");
    }
    text += "broker connected, vehicle ";
    text += m_status.empty() ? "not heard of yet" : m_status;
    // Commands are mentioned only for an online vehicle; an offline one ends the text with
    // "vehicle offline".
    if (m_status == kOnline) {
        text += CommandsAllowed() ? ", commands allowed" : ", commands not allowed";
    }
    return text;
}

bool VehicleViewer::SendCommand(const CommandRequest& request) {
    if (!CommandsAllowed()) {
        return false;
    }
    nlohmann::ordered_json json;
    // The number is used up even when publishing fails, so ids may have gaps but are not given
    // twice by this viewer.
    const std::uint64_t id = m_nextCommandId++;
    json["id"] = id;
    json["command"] = request.command;
    if (request.program) {
        json["program"] = *request.program;
    }
    if (!m_client->Publish(Topic("command"), json.dump(), false)) {
        return false;
    }
    // Noted only once the request is out. The answer cannot get ahead of this line, since messages
    // are handled on this same thread.
    m_sentCommands.insert(id);
    return true;
}

// A clean session each time: the subscriptions are made again on every connection, and the
// broker sends the retained status, state, link and commands anew.
void VehicleViewer::OnConnected() {
    m_connected = true;
    m_disconnectReason.clear();
    for (const char* leaf : kLeaves) {
        if (const core::OutcomeOf<int> mid = m_client->Subscribe(Topic(leaf))) {
            // The broker's answer carries only the message id, so the topic is kept for
            // OnSubscribed to name in a refusal.
            m_subscriptions[*mid] = Topic(leaf);
        }
    }
    Changed();
}

void VehicleViewer::OnDisconnected(const std::string& reason) {
    m_connected = false;
    m_disconnectReason = reason;
    // Answers still awaited ended with the connection, and the next one subscribes afresh. The
    // vehicle's texts stay until newer ones replace them.
    m_subscriptions.clear();
    Changed();
}

void VehicleViewer::OnSubscribed(int mid, bool granted) {
    const auto topic = m_subscriptions.find(mid);
    if (topic == m_subscriptions.end()) {
        return;
    }
    if (!granted && m_handlers.problem) {
        m_handlers.problem("the broker refused the subscription to " + topic->second +
                           " (check the user's access list)");
    }
    m_subscriptions.erase(topic);
}

void VehicleViewer::OnMessage(const std::string& topic, const std::string& payload) {
    if (topic == Topic("events")) {
        OnEvent(payload);
    } else if (topic == Topic("command/reply")) {
        OnCommandReply(payload);
    } else if (topic == Topic("state")) {
        // Kept as it came, without Changed(): a new state is read through LatestState() and does
        // not alter what StatusText says.
        m_state = payload;
    } else if (topic == Topic("status")) {
        m_status = payload;
        Changed();
    } else if (topic == Topic("commands")) {
        m_commands = payload;
        Changed();
    } else if (topic == Topic("link")) {
        // Parsed without exceptions: malformed text gives a value that is no object, and the
        // condition becomes empty. The contains test has to come first, as [] on a const object
        // requires the key to exist.
        const nlohmann::json link = nlohmann::json::parse(payload, nullptr, false);
        m_link = link.is_object() && link.contains("state") && link["state"].is_string()
                     ? link["state"].get<std::string>()
                     : std::string();
        Changed();
    }
}

void VehicleViewer::OnEvent(const std::string& payload) {
    const nlohmann::json event = nlohmann::json::parse(payload, nullptr, false);
    if (!event.is_object()) {
        return;
    }
    // An event without an unsigned id cannot be recognised again, so it is handed on each time it
    // comes.
    if (const auto id = event.find("id");
        id != event.end() && id->is_number_unsigned() && SeenBefore(id->get<std::uint64_t>())) {
        return;
    }
    const std::string bytes = ReceptionBytes(event);
    if (!bytes.empty() && m_handlers.reception) {
        m_handlers.reception(bytes);
    }
}

// After a reconnection the publisher sends again what the broker had not acknowledged.
bool VehicleViewer::SeenBefore(std::uint64_t id) {
    // The set answers whether an id is known, the deque remembers which came first; both must
    // change together. With 1024 ids held, the next new one pushes out the earliest.
    if (!m_recentIds.insert(id).second) {
        return true;
    }
    m_recentOrder.push_back(id);
    if (m_recentOrder.size() > kRememberedIds) {
        m_recentIds.erase(m_recentOrder.front());
        m_recentOrder.pop_front();
    }
    return false;
}

// A successful command shows through its reply event; only a refusal needs telling.
void VehicleViewer::OnCommandReply(const std::string& payload) {
    const nlohmann::json reply = nlohmann::json::parse(payload, nullptr, false);
    // The erase stands last so that an id is given up only for a well-formed reply. A second reply
    // to the same command then finds nothing and is ignored.
    if (!reply.is_object() || !reply.contains("id") || !reply["id"].is_number_unsigned() ||
        m_sentCommands.erase(reply["id"].get<std::uint64_t>()) == 0) {
        return;  // another viewer's
    }
    if (reply.contains("error") && reply["error"].is_string() && m_handlers.problem) {
        const std::string command = reply.contains("command") && reply["command"].is_string()
                                        ? reply["command"].get<std::string>() + ": "
                                        : std::string();
        m_handlers.problem("The vehicle did not run " + command +
                           reply["error"].get<std::string>());
    }
}

// Handlers may be left empty, so each is tested before its call.
void VehicleViewer::Changed() {
    if (m_handlers.changed) {
        m_handlers.changed();
    }
}

}  // namespace telvix::publish
