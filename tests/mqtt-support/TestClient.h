#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;

namespace telvix::test {

// A real MQTT client on libmosquitto for the test's side of the broker: subscribes, collects
// what arrives, publishes. Reconnects by itself when the broker comes back; with a persistent
// session the broker keeps QoS 1 messages for it meanwhile.
class TestClient {
  public:
    struct Options {
        std::string clientId = "telvix-test";
        bool persistentSession = false;
        std::string user;
        std::string password;
        std::string caFile;  // set: TLS
    };
    struct Message {
        std::string topic;
        std::string payload;
        bool retained = false;
        std::chrono::steady_clock::time_point received;
    };

    TestClient(int port, Options options);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool Connected() const { return m_connectResult == 0; }
    // QoS 1; waits for the broker's answer. False when it refused or did not answer.
    bool Subscribe(const std::string& topic);
    // Retained when `retain`: the broker keeps it for later subscribers.
    void Publish(const std::string& topic, const std::string& payload, bool retain = false);

    // Waits until the messages so far satisfy `condition`; false when they still do not after
    // the timeout, which only guards against a hang.
    bool WaitUntil(const std::function<bool(const std::vector<Message>&)>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30));
    std::vector<Message> Messages() const;
    // The payloads on one topic, oldest first.
    std::vector<std::string> Payloads(const std::string& topic) const;

  private:
    mosquitto* m_client = nullptr;
    int m_connectResult = -1;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Message> m_messages;
    int m_subscribed = 0;  // 1 granted, -1 refused
};

}  // namespace telvix::test
