/*
 * Takes a broker URL apart by plain text cuts and returns either its parts or the two phrases that
 * explain the refusal. ParseBrokerUrl removes the scheme, cuts at the first '/', takes the user
 * name off the front part and leaves host and port to SplitHostPort. The scheme has to come first,
 * because the default port depends on url.tls. IsLoopbackHost stands apart and judges a host by
 * its text, without a name lookup.
 */
#include "publish/BrokerUrl.h"

#include <arpa/inet.h>

#include <charconv>

namespace telvix::publish {

namespace {

constexpr std::uint16_t kPlainPort = 1883;
constexpr std::uint16_t kTlsPort = 8883;

BrokerUrlError Error(std::string reason, std::string needed) {
    return BrokerUrlError{std::move(reason), std::move(needed)};
}

// MQTT gives '+' and '#' a meaning in subscriptions; an empty level would make topics that
// subscribers cannot tell apart.
bool UsablePrefix(std::string_view prefix) {
    // The emptiness test comes first because front() and back() need a character. "cars/7" passes;
    // "/cars", "cars/" and "cars//7" each have an empty level.
    if (prefix.empty() || prefix.front() == '/' || prefix.back() == '/' ||
        prefix.find("//") != std::string_view::npos) {
        return false;
    }
    return prefix.find_first_of("+#") == std::string_view::npos;
}

bool ParsePort(std::string_view text, std::uint16_t& port) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "1883x" stops at 'x' and fails. 70000 fits an unsigned
    // and is caught by the range test, so the cast below cannot cut it.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > 65535) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

// Splits "host[:port]" or "[v6]:port"; false when malformed.
bool SplitHostPort(std::string_view authority, BrokerUrl& url) {
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        // In "[::1]:1884" the bracket closes at index 4, so the host is the 3 characters "::1" and
        // rest is ":1884".
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(':')) {
                return false;
            }
            port = rest.substr(1);
            if (port.empty()) {
                return false;
            }
        }
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        // "host:" is refused here, since an empty port further down means that none was given.
        if (port.empty()) {
            return false;
        }
    }
    // Without brackets "::1" would split into host ":" and port "1", so a colon left in the host
    // is refused.
    if (host.empty() || (!authority.starts_with('[') && host.find(':') != std::string_view::npos)) {
        return false;
    }
    url.host = std::string(host);
    // The default goes in first; ParsePort overwrites it only on success.
    url.port = url.tls ? kTlsPort : kPlainPort;
    return port.empty() || ParsePort(port, url.port);
}

}  // namespace

std::variant<BrokerUrl, BrokerUrlError> ParseBrokerUrl(std::string_view text) {
    BrokerUrl url;
    if (text.starts_with("mqtts://")) {
        url.tls = true;
        text.remove_prefix(8);
    } else if (text.starts_with("mqtt://")) {
        text.remove_prefix(7);
    } else {
        return Error("must begin with mqtt:// or mqtts://",
                     "with mqtt:// or mqtts:// at its start");
    }
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return Error("needs a topic prefix after the host (mqtt://host/PREFIX)",
                     "with a topic prefix after the host (mqtt://host/PREFIX)");
    }
    std::string_view authority = text.substr(0, slash);
    const std::string_view prefix = text.substr(slash + 1);
    // The last '@' counts: "ann@site@host" gives the user "ann@site".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        url.user = std::string(authority.substr(0, at));
        authority.remove_prefix(at + 1);
        if (url.user.empty()) {
            return Error("has an empty user name before '@'",
                         "with a user name that is not empty before '@'");
        }
        if (url.user.find(':') != std::string::npos) {
            return Error(
                "must not carry a password (use --mqtt-password-file or TELVIX_MQTT_PASSWORD)",
                "without a password (use --mqtt-password-file or TELVIX_MQTT_PASSWORD)");
        }
    }
    if (!SplitHostPort(authority, url)) {
        return Error("needs a host and, if any, a port from 1 to 65535",
                     "with a host and, if any, a port from 1 to 65535");
    }
    if (!UsablePrefix(prefix)) {
        return Error("needs a topic prefix of non-empty levels without '+' or '#'",
                     "with a topic prefix of non-empty levels without '+' or '#'");
    }
    url.prefix = std::string(prefix);
    return url;
}

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost") {
        return true;
    }
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string text(host);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace telvix::publish
