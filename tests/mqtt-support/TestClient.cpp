/*
 * Connects to a local broker in the constructor and lets libmosquitto's network thread collect
 * what arrives. The callbacks on that thread change the message list and the subscription answer
 * under m_mutex and then notify m_changed, on which the test's thread waits in Subscribe and
 * WaitUntil.
 */
#include "tests/mqtt-support/TestClient.h"

#include <mosquitto.h>

namespace telvix::test {

namespace {

constexpr int kQos = 1;
constexpr int kKeepAliveSeconds = 10;

TestClient& Self(void* self) {
    return *static_cast<TestClient*>(self);
}

}  // namespace

TestClient::TestClient(int port, Options options) {
    static const int initialised = mosquitto_lib_init();
    (void)initialised;
    // The third argument is "clean session", hence the negation. A persistent session is found
    // again by its client id, so a later client must use the same one.
    m_client = mosquitto_new(options.clientId.c_str(), !options.persistentSession, this);
    if (!options.user.empty()) {
        mosquitto_username_pw_set(m_client, options.user.c_str(), options.password.c_str());
    }
    if (!options.caFile.empty()) {
        mosquitto_tls_set(m_client, options.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
    mosquitto_reconnect_delay_set(m_client, 1, 1, false);
    mosquitto_message_callback_set(m_client, [](mosquitto*, void* self,
                                                const mosquitto_message* message) {
        TestClient& client = Self(self);
        {
            std::lock_guard lock(client.m_mutex);
            // Topic and payload are copied because the library frees the message after the
            // callback. The payload goes by its length, as it may hold zero bytes.
            client.m_messages.push_back({message->topic,
                                         std::string(static_cast<const char*>(message->payload),
                                                     static_cast<std::size_t>(message->payloadlen)),
                                         message->retain, std::chrono::steady_clock::now()});
        }
        client.m_changed.notify_all();
    });
    mosquitto_subscribe_callback_set(
        m_client, [](mosquitto*, void* self, int, int count, const int* granted) {
            TestClient& client = Self(self);
            {
                std::lock_guard lock(client.m_mutex);
                // The broker answers with the granted QoS, or 0x80 for a refusal: 1 gives 1, 128
                // gives -1. One entry is enough, since Subscribe asks for one topic at a time.
                client.m_subscribed = count > 0 && granted[0] < 0x80 ? 1 : -1;
            }
            client.m_changed.notify_all();
        });
    m_connectResult = mosquitto_connect(m_client, "127.0.0.1", port, kKeepAliveSeconds);
    if (m_connectResult == 0) {
        mosquitto_loop_start(m_client);
    }
}

TestClient::~TestClient() {
    // The network thread exists only after a successful connect. It has to end before the client
    // and the members its callbacks use are destroyed.
    if (m_connectResult == 0) {
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, true);
    }
    mosquitto_destroy(m_client);
}

bool TestClient::Subscribe(const std::string& topic) {
    {
        std::lock_guard lock(m_mutex);
        // Reset before the request goes out: the answer may arrive before the wait below begins,
        // and a later reset would wipe it.
        m_subscribed = 0;
    }
    if (mosquitto_subscribe(m_client, nullptr, topic.c_str(), kQos) != MOSQ_ERR_SUCCESS) {
        return false;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_subscribed != 0; });
    return m_subscribed == 1;
}

void TestClient::Publish(const std::string& topic, const std::string& payload, bool retain) {
    mosquitto_publish(m_client, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                      payload.data(), kQos, retain);
}

bool TestClient::WaitUntil(const std::function<bool(const std::vector<Message>&)>& condition,
                           std::chrono::milliseconds timeout) {
    // The condition runs with m_mutex held, so it must look only at the list it is given; calling
    // Messages() or Payloads() from it would lock the mutex twice.
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return condition(m_messages); });
}

std::vector<TestClient::Message> TestClient::Messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<std::string> TestClient::Payloads(const std::string& topic) const {
    std::vector<std::string> payloads;
    for (const Message& message : Messages()) {
        if (message.topic == topic) {
            payloads.push_back(message.payload);
        }
    }
    return payloads;
}

}  // namespace telvix::test
