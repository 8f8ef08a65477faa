// The client facing a broker that hands its client id to another connection and says so (MQTT 5
// DISCONNECT, reason 0x8E), as newer Mosquitto releases and other brokers do. The Mosquitto this
// system is tested with only closes the connection (see MonitorPublishTest), so here a peer on
// 127.0.0.1 speaks the broker's side of that exchange in MQTT 5 bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "publish/MqttClient.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/wait-support/WaitFor.h"

namespace telvix::publish {
namespace {

using namespace std::chrono_literals;

// Accepts every connection, reads its CONNECT, accepts it and at once takes the session over.
class TakingOverPeer {
  public:
    TakingOverPeer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TakingOverPeer() {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

    int Port() const { return m_port; }
    int Connections() const { return m_connections; }

  private:
    void Serve() {
        for (;;) {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                return;
            }
            ++m_connections;
            TakeOver(connection);
            ::close(connection);
        }
    }

    static void TakeOver(int connection) {
        if (!ReadPacket(connection)) {
            return;
        }
        // CONNACK: no session present, success, no properties. DISCONNECT: session taken over.
        const unsigned char reply[] = {0x20, 0x03, 0x00, 0x00, 0x00, 0xE0, 0x02, 0x8E, 0x00};
        if (::write(connection, reply, sizeof reply) != sizeof reply) {
            return;
        }
        // The client closes the connection once it has read the DISCONNECT.
        char rest[256];
        while (::read(connection, rest, sizeof rest) > 0) {
        }
    }

    // One packet whose remaining length fits the variable byte integer's first bytes.
    static bool ReadPacket(int connection) {
        unsigned char byte = 0;
        if (::read(connection, &byte, 1) != 1) {
            return false;
        }
        std::size_t remaining = 0;
        for (int shift = 0; shift < 28; shift += 7) {
            if (::read(connection, &byte, 1) != 1) {
                return false;
            }
            remaining |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                break;
            }
        }
        char body[256];
        while (remaining > 0) {
            const ssize_t got = ::read(connection, body, std::min(remaining, sizeof body));
            if (got <= 0) {
                return false;
            }
            remaining -= static_cast<std::size_t>(got);
        }
        return true;
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

TEST(MqttTakeOverTest, ASessionTheBrokerSaysWasTakenOverIsToldAndNotTakenBack) {
    TakingOverPeer peer;
    ConnectionSettings settings;
    settings.url.host = "127.0.0.1";
    settings.url.port = static_cast<std::uint16_t>(peer.Port());
    settings.clientId = "telvix/fleet/same";
    std::atomic<int> connected{0};
    std::atomic<int> disconnected{0};
    std::string sign;
    std::atomic<bool> takenOver{false};
    MqttClient::Handlers handlers;
    handlers.connected = [&connected] { ++connected; };
    handlers.disconnected = [&disconnected](const std::string&) { ++disconnected; };
    handlers.published = [](int, int) {};
    handlers.subscribed = [](int, bool) {};
    handlers.message = [](const std::string&, const std::string&) {};
    handlers.takenOver = [&sign, &takenOver](const std::string& text) {
        sign = text;
        takenOver = true;
    };
    MqttClient client(
        settings, [](std::function<void()> notification) { notification(); }, handlers);
    ASSERT_TRUE(Succeeded(client.Start()));

    ASSERT_TRUE(test::WaitFor([&takenOver] { return takenOver.load(); }, 10s))
        << peer.Connections() << " connections";
    EXPECT_NE(sign.find("'telvix/fleet/same'"), std::string::npos) << sign;
    EXPECT_NE(sign.find("session taken over"), std::string::npos) << sign;
    // Several first retries long: the client stays away rather than take the id back.
    std::this_thread::sleep_for(4 * MqttClient::kFirstRetry);
    client.Stop();
    EXPECT_EQ(peer.Connections(), 1);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(disconnected, 0);
}

}  // namespace
}  // namespace telvix::publish
