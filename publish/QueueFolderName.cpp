#include "publish/QueueFolderName.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace telvix::publish {

namespace {

constexpr std::size_t kLongestName = NAME_MAX;
constexpr char kHashMark = '~';
constexpr std::size_t kHashDigits = 16;

bool Plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

// Plain characters stay, `slash` stands for '/' when given, and every other byte is %XX.
std::string Escaped(std::string_view text, char slash) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (Plain(c)) {
            escaped += c;
        } else if (c == '/' && slash != '\0') {
            escaped += slash;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            escaped += hex;
        }
    }
    return escaped;
}

// 64-bit FNV-1a: stable across builds and machines, unlike std::hash, so that a restarted
// monitor finds its folder again.
std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The beginning stays readable; an escape is not cut in half.
std::string Shortened(const std::string& name) {
    std::size_t keep = kLongestName - 1 - kHashDigits;
    for (std::size_t back = 1; back <= 2; ++back) {
        if (name[keep - back] == '%') {
            keep -= back;
            break;
        }
    }
    char hash[kHashDigits + 1];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(NameHash(name)));
    return name.substr(0, keep) + kHashMark + hash;
}

}  // namespace

std::string QueueFolderName(const BrokerUrl& url, std::string_view clientId) {
    // The host and the client id escape '_' and '/' too: the first '_' ends the host, the
    // second the port, and the first '@' the prefix.
    std::string name =
        Escaped(url.host, '\0') + '_' + std::to_string(url.port) + '_' + Escaped(url.prefix, '_');
    if (!clientId.empty()) {
        name += '@' + Escaped(clientId, '\0');
    }
    return name.size() <= kLongestName ? name : Shortened(name);
}

}  // namespace telvix::publish
