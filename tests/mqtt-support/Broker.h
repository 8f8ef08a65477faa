#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace telvix::test {

class ChildProcess;

// A real Mosquitto broker for a test, listening on 127.0.0.1 at a port that was free, with a
// configuration written into the test's directory. It can be stopped and started again on the
// same port (with persistence, it keeps its sessions and queued messages across that). Stopped
// when the object goes.
class Broker {
  public:
    struct Options {
        bool persistence = false;
        std::string passwordFile;  // empty: anonymous clients allowed
        std::string aclFile;
        // TLS with these PEM files (see MakeTestCertificates); empty: plain MQTT.
        std::string caFile;
        std::string certFile;
        std::string keyFile;
    };

    Broker(std::filesystem::path directory, Options options);
    explicit Broker(std::filesystem::path directory) : Broker(std::move(directory), Options{}) {}
    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    // Starts it and waits until it accepts connections; false when it does not.
    bool Start();
    // SIGTERM (it saves its persistence) and waits for the exit.
    void Stop();

    int Port() const { return m_port; }
    std::string Url(const std::string& prefix) const;
    // What the broker logged, for a failing test's message.
    std::string Log() const;

  private:
    void WriteConfig() const;

    std::filesystem::path m_directory;
    Options m_options;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

// A port on 127.0.0.1 that nothing listened on a moment ago.
int FreeLocalPort();

// A test certificate authority and a server certificate for 127.0.0.1 signed by it, made with
// openssl in `directory`: ca.crt, server.crt, server.key. False when openssl failed.
bool MakeTestCertificates(const std::filesystem::path& directory);

// Adds a user to a Mosquitto password file, a new file unless `create` is false; false when
// mosquitto_passwd failed.
bool MakePasswordFile(const std::filesystem::path& file, const std::string& user,
                      const std::string& password, bool create = true);

}  // namespace telvix::test
