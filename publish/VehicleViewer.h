#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/result/Outcome.h"
#include "publish/BrokerPassword.h"
#include "publish/MqttClient.h"
#include "publish/PublishOptions.h"
#include "publish/RemoteCommandFrames.h"

namespace telvix::publish {

// Watches one vehicle that a publisher announces under the URL's prefix: subscribes to
// PREFIX/status, state, events, link, commands and command/reply, hands each event on as the
// bytes the module sent (see ReceptionBytes), once even when the broker delivers it twice, and
// keeps what the status bar tells. Commands go out on PREFIX/command with an id, only while the
// vehicle is online and announces that it takes them. Runs on the owner's thread; the client's
// notifications reach it through `post`.
class VehicleViewer {
  public:
    struct Handlers {
        // Received bytes, in the order the module sent them.
        std::function<void(std::string_view bytes)> reception;
        // The broker connection, the vehicle's status, its link or its commands changed.
        std::function<void()> changed;
        // Something the operator should read: a refused command or subscription.
        std::function<void(const std::string& message)> problem;
    };
    static constexpr std::size_t kRememberedIds = 1024;

    VehicleViewer(PublishOptions options, MqttClient::Post post, Handlers handlers);
    ~VehicleViewer();
    VehicleViewer(const VehicleViewer&) = delete;
    VehicleViewer& operator=(const VehicleViewer&) = delete;

    // The entry that stands for this vehicle in a port list: "mqtt: PREFIX".
    std::string EntryName() const;
    static std::string EntryNameOf(const BrokerUrl& url);
    const BrokerUrl& Url() const { return *m_options.url; }

    // Reads the password and starts connecting; the reason when that is impossible.
    core::Outcome Start();
    // Ends the subscriptions with the connection; nothing is handed on afterwards.
    void Stop();
    bool Running() const { return m_client != nullptr; }

    bool BrokerConnected() const { return m_connected; }
    // "online", "offline", or empty before the vehicle was heard of.
    const std::string& VehicleStatus() const { return m_status; }
    // The link's latest condition ("connected", "lost", ...), or empty.
    const std::string& LinkCondition() const { return m_link; }
    // The latest state object the vehicle published, or empty.
    const std::string& LatestState() const { return m_state; }
    bool CommandsAllowed() const;
    // For the status bar: "Remote PREFIX: broker connected, vehicle online, commands allowed".
    std::string StatusText() const;

    // Sends {"id":N,"command":...}; false (and nothing sent) when commands are not allowed now.
    bool SendCommand(const CommandRequest& request);
    // The command buttons' queue: frames written to it leave as requests.
    core::LinkQueue& CommandQueue() { return m_frames; }

  private:
    std::string Topic(const char* leaf) const { return m_options.url->prefix + "/" + leaf; }
    void OnConnected();
    void OnDisconnected(const std::string& reason);
    void OnSubscribed(int mid, bool granted);
    void OnMessage(const std::string& topic, const std::string& payload);
    void OnEvent(const std::string& payload);
    void OnCommandReply(const std::string& payload);
    bool SeenBefore(std::uint64_t id);
    void Changed();

    PublishOptions m_options;
    MqttClient::Post m_post;
    Handlers m_handlers;
    RemoteCommandFrames m_frames;
    // Notifications of a client that has gone are dropped: they hold on to it.
    std::shared_ptr<int> m_alive;
    std::unique_ptr<MqttClient> m_client;
    bool m_connected = false;
    std::string m_disconnectReason;
    std::string m_status;
    std::string m_link;
    std::string m_state;
    std::string m_commands;
    std::map<int, std::string> m_subscriptions;  // message id -> topic
    std::set<std::uint64_t> m_recentIds;
    std::deque<std::uint64_t> m_recentOrder;
    std::set<std::uint64_t> m_sentCommands;
    std::uint64_t m_nextCommandId = 1;
};

}  // namespace telvix::publish
