/*
 * Runs a real mosquitto process for a test and prepares the files it needs. The constructor only
 * picks a port; Start writes the configuration, spawns the process and polls the port until a TCP
 * connection succeeds. Stop keeps port and directory for another Start. Password and certificate
 * files must exist before the Start that names them.
 */
#include "tests/mqtt-support/Broker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/process-support/ChildProcess.h"
#include "tests/wait-support/WaitFor.h"

namespace telvix::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kPatience = 20s;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads back into the
// same address.
int FreeLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

Broker::Broker(fs::path directory, Options options)
    : m_directory(std::move(directory)), m_options(std::move(options)), m_port(FreeLocalPort()) {}

Broker::~Broker() {
    Stop();
}

void Broker::WriteConfig() const {
    std::ofstream config(m_directory / "mosquitto.conf");
    // With this off, the password and access list settings below hold for the whole broker rather
    // than for one listener.
    config << "per_listener_settings false\n";
    // Started as root, the broker would otherwise become the user "mosquitto", who cannot
    // write to the test's directory; as any other user it stays that user anyway.
    if (const passwd* user = ::getpwuid(::getuid())) {
        config << "user " << user->pw_name << "\n";
    }
    // The TLS lines further down belong to the listener declared last, so this line has to come
    // before them.
    config << "listener " << m_port << " 127.0.0.1\n";
    config << "log_dest file " << (m_directory / "broker.log").string() << "\n";
    config << "log_type all\n";
    if (m_options.passwordFile.empty()) {
        config << "allow_anonymous true\n";
    } else {
        config << "allow_anonymous false\npassword_file " << m_options.passwordFile << "\n";
    }
    if (!m_options.aclFile.empty()) {
        config << "acl_file " << m_options.aclFile << "\n";
    }
    if (!m_options.certFile.empty()) {
        config << "cafile " << m_options.caFile << "\ncertfile " << m_options.certFile
               << "\nkeyfile " << m_options.keyFile << "\n";
    }
    if (m_options.persistence) {
        config << "persistence true\npersistence_location " << m_directory.string() << "/\n";
    }
}

// Call Stop before starting again: the new process is spawned before the assignment destroys the
// old one, which would still hold the port. After a false result the process object stays until
// Stop or the destructor.
bool Broker::Start() {
    WriteConfig();
    m_process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"mosquitto", "-c", (m_directory / "mosquitto.conf").string()});
    return m_process->Started() && WaitFor([this] { return Accepts(m_port); }, kPatience);
}

// Does nothing when no process is held, so the destructor can follow an explicit Stop. A broker
// still running after the wait is killed by the ChildProcess destructor in reset().
void Broker::Stop() {
    if (m_process) {
        m_process->Signal(SIGTERM);
        m_process->WaitForExit(kPatience);
        m_process.reset();
    }
}

std::string Broker::Url(const std::string& prefix) const {
    // certFile alone decides on TLS, as it does in WriteConfig, so the scheme matches the
    // listener.
    const char* scheme = m_options.certFile.empty() ? "mqtt://" : "mqtts://";
    return scheme + std::string("127.0.0.1:") + std::to_string(m_port) + "/" + prefix;
}

std::string Broker::Log() const {
    std::ifstream log(m_directory / "broker.log");
    std::ostringstream text;
    text << log.rdbuf();
    return text.str();
}

bool MakeTestCertificates(const fs::path& directory) {
    const auto path = [&directory](const char* name) { return (directory / name).string(); };
    {
        // The inner scope closes the stream, so the text is written out before openssl reads it.
        std::ofstream extensions(path("server.ext"));
        extensions << "subjectAltName=IP:127.0.0.1\n";
    }
    // The order matters: the third command signs the second's request with the first's key. -nodes
    // leaves the keys unencrypted, so no command stops to ask for a passphrase.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", path("ca.key"), "-out", path("ca.crt"), "-days", "2", "-subj",
         "/CN=Telvix Test CA"},
        {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", path("server.key"), "-out", path("server.csr"), "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", path("server.csr"), "-CA", path("ca.crt"), "-CAkey",
         path("ca.key"), "-CAcreateserial", "-out", path("server.crt"), "-days", "2", "-extfile",
         path("server.ext")},
    };
    for (const std::vector<std::string>& step : steps) {
        if (RunToEnd(step).status != 0) {
            return false;
        }
    }
    return true;
}

bool MakePasswordFile(const fs::path& file, const std::string& user, const std::string& password,
                      bool create) {
    // -b takes the password from the command line instead of prompting; -c starts a new file,
    // replacing one that exists.
    std::vector<std::string> argv = {"mosquitto_passwd", "-b"};
    if (create) {
        argv.push_back("-c");
    }
    argv.insert(argv.end(), {file.string(), user, password});
    return RunToEnd(argv).status == 0;
}

}  // namespace telvix::test
