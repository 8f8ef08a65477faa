#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/result/Outcome.h"
#include "publish/BrokerUrl.h"

struct mosquitto;

namespace telvix::publish {

// How to reach the broker and what it announces when this client vanishes.
struct ConnectionSettings {
    BrokerUrl url;
    bool hasPassword = false;
    std::string password;
    std::string caFile;  // empty: the system's certificate authorities
    std::string certFile;
    std::string keyFile;
    std::string clientId;
    std::string willTopic;  // retained at QoS 1 by the broker when the connection breaks
    std::string willPayload;
};

// One MQTT 5 connection through libmosquitto, kept up by a network thread of its own that
// reconnects with a doubling back-off. Every notification is handed to `post`, which runs it
// on the owner's thread; the owner publishes and subscribes from there.
class MqttClient {
  public:
    using Post = std::function<void(std::function<void()>)>;
    struct Handlers {
        std::function<void()> connected;
        std::function<void(const std::string& reason)> disconnected;
        // A publish the broker acknowledged; reasonCode 128 and above is a refusal.
        std::function<void(int mid, int reasonCode)> published;
        std::function<void(int mid, bool granted)> subscribed;
        std::function<void(const std::string& topic, const std::string& payload)> message;
        // The broker gave this client id to another connection: it said so (MQTT 5 reason
        // 0x8E, session taken over), or it closed this connection again and again right after
        // accepting it. The client does not reconnect: it would only take the id back, and the
        // two would drop each other in turn for as long as both run. `sign` tells what the
        // broker did, as a sentence part.
        std::function<void(const std::string& sign)> takenOver;
    };

    static constexpr std::chrono::milliseconds kFirstRetry{250};
    static constexpr std::chrono::milliseconds kLastRetry{8000};
    // Closes by the broker this soon after it accepted the connection, this many in a row,
    // mean another client takes the client id each time it reconnects.
    static constexpr std::chrono::seconds kQuickClose{3};
    static constexpr int kQuickClosesMeaningTakeOver = 3;

    MqttClient(ConnectionSettings settings, Post post, Handlers handlers);
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Sets TLS up and starts the network thread; the reason when the settings are unusable.
    core::Outcome Start();
    // Ends the connection, the broker publishing the last will, and the thread.
    void Stop();

    // QoS 1. The message id, or why the client could not take it (not connected, mostly: the
    // disconnect notification follows, and the owner sends again once connected).
    core::OutcomeOf<int> Publish(const std::string& topic, const std::string& payload, bool retain);
    core::OutcomeOf<int> Subscribe(const std::string& topic);

  private:
    void Run();
    void SendQueuedDisconnect(int result);
    void WaitBeforeRetry(std::chrono::milliseconds delay);
    void WaitUntilStopped();
    std::string TakeOverSign(int result);
    void Report(std::function<void()> notification);
    core::Outcome SetUpTls();

    ConnectionSettings m_settings;
    Post m_post;
    Handlers m_handlers;
    mosquitto* m_client = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_connected{false};  // MQTT session established (CONNACK accepted)
    std::atomic<bool> m_refused{false};    // this attempt's CONNACK refused (reported already)
    std::atomic<bool> m_takenOver{false};  // the broker said it gave the id to another connection
    // The network thread's own:
    std::chrono::steady_clock::time_point m_connectedAt;
    int m_quickCloses = 0;
    std::mutex m_waitMutex;
    std::condition_variable m_wake;
};

}  // namespace telvix::publish
