#include "publish/MqttClient.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace telvix::publish {

namespace {

constexpr int kQos = 1;
constexpr int kKeepAliveSeconds = 20;
constexpr int kLoopTimeoutMs = 100;
constexpr std::chrono::seconds kDisconnectBound{2};
constexpr const char* kSystemCaDirectory = "/etc/ssl/certs";

// A library call's failure, with the system's error number when the library says it has one.
core::Outcome LibraryFailure(std::string text, int result) {
    return core::Outcome::Failure(std::move(text), result == MOSQ_ERR_ERRNO ? errno : 0);
}

void InitialiseLibraryOnce() {
    static const int initialised = mosquitto_lib_init();
    (void)initialised;
}

MqttClient& Self(void* self) {
    return *static_cast<MqttClient*>(self);
}

}  // namespace

MqttClient::MqttClient(ConnectionSettings settings, Post post, Handlers handlers)
    : m_settings(std::move(settings)), m_post(std::move(post)), m_handlers(std::move(handlers)) {
    InitialiseLibraryOnce();
    m_client = mosquitto_new(m_settings.clientId.c_str(), true, this);
}

MqttClient::~MqttClient() {
    Stop();
    if (m_client != nullptr) {
        mosquitto_destroy(m_client);
    }
}

core::Outcome MqttClient::SetUpTls() {
    if (!m_settings.url.tls) {
        return core::Outcome::Ok();
    }
    const char* caFile = m_settings.caFile.empty() ? nullptr : m_settings.caFile.c_str();
    const char* caPath = caFile == nullptr ? kSystemCaDirectory : nullptr;
    const char* certFile = m_settings.certFile.empty() ? nullptr : m_settings.certFile.c_str();
    const char* keyFile = m_settings.keyFile.empty() ? nullptr : m_settings.keyFile.c_str();
    const int result = mosquitto_tls_set(m_client, caFile, caPath, certFile, keyFile, nullptr);
    if (result != MOSQ_ERR_SUCCESS) {
        return LibraryFailure(std::string("TLS settings not usable (CA, certificate and key must "
                                          "be readable PEM files, a certificate needs its key): ") +
                                  mosquitto_strerror(result),
                              result);
    }
    if (caFile == nullptr) {
        mosquitto_int_option(m_client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    }
    return core::Outcome::Ok();
}

core::Outcome MqttClient::Start() {
    if (m_client == nullptr) {
        return core::Outcome::Failure("cannot create an MQTT client");
    }
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // Publishing and stopping are called from the owner's thread while the network thread runs
    // the loop. Told so, the library only queues there and leaves every write to the loop: a TLS
    // connection must not be written from two threads at once (it frees buffers under the other).
    mosquitto_threaded_set(m_client, true);
    if (core::Outcome tls = SetUpTls(); !tls) {
        return tls;
    }
    if (!m_settings.url.user.empty() || m_settings.hasPassword) {
        mosquitto_username_pw_set(
            m_client, m_settings.url.user.empty() ? nullptr : m_settings.url.user.c_str(),
            m_settings.hasPassword ? m_settings.password.c_str() : nullptr);
    }
    if (!m_settings.willTopic.empty()) {
        mosquitto_will_set(m_client, m_settings.willTopic.c_str(),
                           static_cast<int>(m_settings.willPayload.size()),
                           m_settings.willPayload.data(), kQos, true);
    }
    mosquitto_connect_v5_callback_set(
        m_client, [](mosquitto*, void* self, int reasonCode, int, const mosquitto_property*) {
            MqttClient& client = Self(self);
            if (reasonCode == 0) {
                client.m_connectedAt = std::chrono::steady_clock::now();
                client.m_connected = true;
                client.Report([&client] { client.m_handlers.connected(); });
            } else {
                client.m_refused = true;
                const std::string reason = std::string("the broker refused the connection: ") +
                                           mosquitto_reason_string(reasonCode);
                client.Report([&client, reason] { client.m_handlers.disconnected(reason); });
            }
        });
    // Called on every end of the connection; only the broker's DISCONNECT carries a reason code
    // (the library's own errors are small numbers, below the reason codes). Brokers that close
    // the connection without one (Mosquitto 2.0.11) are told by TakeOverSign.
    mosquitto_disconnect_v5_callback_set(
        m_client, [](mosquitto*, void* self, int reasonCode, const mosquitto_property*) {
            if (reasonCode == MQTT_RC_SESSION_TAKEN_OVER) {
                Self(self).m_takenOver = true;
            }
        });
    mosquitto_publish_v5_callback_set(m_client, [](mosquitto*, void* self, int mid, int reasonCode,
                                                   const mosquitto_property*) {
        MqttClient& client = Self(self);
        client.Report([&client, mid, reasonCode] { client.m_handlers.published(mid, reasonCode); });
    });
    mosquitto_subscribe_v5_callback_set(
        m_client, [](mosquitto*, void* self, int mid, int count, const int* granted,
                     const mosquitto_property*) {
            MqttClient& client = Self(self);
            const bool ok = count > 0 && granted[0] < 0x80;
            client.Report([&client, mid, ok] { client.m_handlers.subscribed(mid, ok); });
        });
    mosquitto_message_v5_callback_set(
        m_client,
        [](mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*) {
            MqttClient& client = Self(self);
            std::string topic = message->topic;
            std::string payload(static_cast<const char*>(message->payload),
                                static_cast<std::size_t>(message->payloadlen));
            client.Report([&client, topic = std::move(topic), payload = std::move(payload)] {
                client.m_handlers.message(topic, payload);
            });
        });
    m_thread = std::thread([this] { Run(); });
    return core::Outcome::Ok();
}

void MqttClient::Report(std::function<void()> notification) {
    if (!m_stopping) {
        m_post(std::move(notification));
    }
}

namespace {

std::string Reason(int result, int error) {
    return result == MOSQ_ERR_ERRNO ? std::strerror(error) : mosquitto_strerror(result);
}

}  // namespace

// The network thread: connects without blocking (a broker that does not answer must not hold
// up the end of the program), runs the client's loop while the socket lives, and waits the
// back-off before the next attempt once it breaks.
void MqttClient::Run() {
    bool first = true;
    std::chrono::milliseconds retry = kFirstRetry;
    while (!m_stopping) {
        m_refused = false;
        int result = first ? mosquitto_connect_async(m_client, m_settings.url.host.c_str(),
                                                     m_settings.url.port, kKeepAliveSeconds)
                           : mosquitto_reconnect_async(m_client);
        first = false;
        while (result == MOSQ_ERR_SUCCESS && !m_stopping) {
            result = mosquitto_loop(m_client, kLoopTimeoutMs, 1);
            if (m_connected) {
                retry = kFirstRetry;
            }
        }
        const int error = errno;
        if (m_stopping) {
            SendQueuedDisconnect(result);
            break;
        }
        if (const std::string sign = TakeOverSign(result); !sign.empty()) {
            m_connected = false;
            Report([this, sign] { m_handlers.takenOver(sign); });
            WaitUntilStopped();
            break;
        }
        if (m_connected.exchange(false)) {
            const std::string reason = "connection lost: " + Reason(result, error);
            Report([this, reason] { m_handlers.disconnected(reason); });
        } else if (!m_stopping && !m_refused) {
            const std::string reason = "cannot connect: " + Reason(result, error);
            Report([this, reason] { m_handlers.disconnected(reason); });
        }
        if (!m_stopping) {
            WaitBeforeRetry(retry);
            retry = std::min(retry * 2, kLastRetry);
        }
    }
}

// A broker gives a client id to the latest connection that asks for it. A newer one says so in
// its DISCONNECT; an older one just closes the socket, and the two clients then take the id from
// each other as fast as they reconnect: the broker closing a connection it had accepted moments
// before, several times in a row, is the sign of that. (A broker that restarts refuses the next
// attempt or keeps it, and a broken network fails otherwise than by the broker's close.)
std::string MqttClient::TakeOverSign(int result) {
    const std::string id = "'" + m_settings.clientId + "'";
    if (m_takenOver) {
        return "the broker handed the client id " + id +
               " to another connection (session taken over)";
    }
    if (!m_connected) {
        m_quickCloses = 0;
        return {};
    }
    const bool quick = result == MOSQ_ERR_CONN_LOST &&
                       std::chrono::steady_clock::now() - m_connectedAt < kQuickClose;
    m_quickCloses = quick ? m_quickCloses + 1 : 0;
    if (m_quickCloses < kQuickClosesMeaningTakeOver) {
        return {};
    }
    return "the broker closed the connection with the client id " + id + " " +
           std::to_string(m_quickCloses) +
           " times in a row within moments of accepting it, as it does when another client "
           "connects with the same id";
}

// Stop() has queued the DISCONNECT (with its will) from the owner's thread; the loop writes it,
// after whatever was queued before it, and the library closes the socket once it is out. A broker
// that no longer reads cannot hold up the end of the program for longer than the bound.
void MqttClient::SendQueuedDisconnect(int result) {
    if (!m_connected.exchange(false)) {
        return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + kDisconnectBound;
    while (result == MOSQ_ERR_SUCCESS && std::chrono::steady_clock::now() < giveUp) {
        result = mosquitto_loop(m_client, kLoopTimeoutMs, 1);
    }
}

void MqttClient::WaitBeforeRetry(std::chrono::milliseconds delay) {
    std::unique_lock lock(m_waitMutex);
    m_wake.wait_for(lock, delay, [this] { return m_stopping.load(); });
}

void MqttClient::WaitUntilStopped() {
    std::unique_lock lock(m_waitMutex);
    m_wake.wait(lock, [this] { return m_stopping.load(); });
}

void MqttClient::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(m_waitMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The broker publishes the last will for this disconnection too, so that subscribers read
    // the same single "offline" whether the program ended or its connection broke. Queued here,
    // written by the network thread (it wakes the loop).
    mosquitto_disconnect_v5(m_client, MQTT_RC_DISCONNECT_WITH_WILL_MSG, nullptr);
    m_thread.join();
}

core::OutcomeOf<int> MqttClient::Publish(const std::string& topic, const std::string& payload,
                                         bool retain) {
    if (!m_connected) {
        return core::Outcome::Failure(mosquitto_strerror(MOSQ_ERR_NO_CONN));
    }
    int mid = 0;
    const int result =
        mosquitto_publish(m_client, &mid, topic.c_str(), static_cast<int>(payload.size()),
                          payload.data(), kQos, retain);
    if (result != MOSQ_ERR_SUCCESS) {
        return LibraryFailure(mosquitto_strerror(result), result);
    }
    return mid;
}

core::OutcomeOf<int> MqttClient::Subscribe(const std::string& topic) {
    int mid = 0;
    const int result = mosquitto_subscribe(m_client, &mid, topic.c_str(), kQos);
    if (result != MOSQ_ERR_SUCCESS) {
        return LibraryFailure(mosquitto_strerror(result), result);
    }
    return mid;
}

}  // namespace telvix::publish
