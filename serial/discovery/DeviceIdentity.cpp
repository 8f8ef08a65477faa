/*
 * Builds device identities from udev's text and compares them. ParseUdevInfo turns the output into
 * a property map, IdentityFromProperties picks and normalises the fields, and SameDevice and
 * Description choose which of them count. A path given by the user bypasses udev: only path is
 * filled, and it alone then decides the comparison and the description.
 */
#include "serial/discovery/DeviceIdentity.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace telvix::serial {
namespace {

// A missing key reads as empty, so callers need to test only for emptiness.
std::string Property(const UdevProperties& properties, std::string_view key) {
    const auto found = properties.find(key);
    return found != properties.end() ? found->second : std::string();
}

std::string Lowercase(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The device's own product string reads best ("FT232R USB UART"); udev gives it escaped, or
// with blanks turned into underscores, or only from its hardware database for devices that do
// not name themselves.
std::string ReadableModel(const UdevProperties& properties) {
    if (std::string encoded = Property(properties, "ID_MODEL_ENC"); !encoded.empty()) {
        return DecodeUdevString(encoded);
    }
    if (std::string model = Property(properties, "ID_MODEL"); !model.empty()) {
        // An underscore that belongs to the name cannot be told from a replaced blank, so it
        // becomes a blank too.
        std::replace(model.begin(), model.end(), '_', ' ');
        return model;
    }
    return Property(properties, "ID_MODEL_FROM_DATABASE");
}

std::string_view TrimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

std::string DeviceIdentity::VendorProduct() const {
    return IsUsb() ? vendorId + ":" + productId : std::string();
}

std::string DeviceIdentity::Description() const {
    if (IsGivenPath()) {
        return path;
    }
    std::string text = !model.empty() ? model : idPath;
    if (!serial.empty()) {
        text += text.empty() ? serial : " (" + serial + ")";
    }
    return text;
}

bool DeviceIdentity::SameDevice(const DeviceIdentity& other) const {
    // A udev identity has an empty path, so it never equals a given one.
    if (IsGivenPath() || other.IsGivenPath()) {
        return path == other.path;
    }
    // One USB side is enough: the other then lacks at least one id, so the comparison fails.
    if (IsUsb() || other.IsUsb()) {
        return vendorId == other.vendorId && productId == other.productId && serial == other.serial;
    }
    // Two devices whose place is unknown do not count as the same.
    return !idPath.empty() && idPath == other.idPath;
}

DeviceIdentity IdentityFromProperties(const UdevProperties& properties) {
    DeviceIdentity identity;
    // Lowercased so that SameDevice does not tell ids apart by case.
    identity.vendorId = Lowercase(Property(properties, "ID_VENDOR_ID"));
    identity.productId = Lowercase(Property(properties, "ID_MODEL_ID"));
    identity.serial = Property(properties, "ID_SERIAL_SHORT");
    identity.model = ReadableModel(properties);
    identity.idPath = Property(properties, "ID_PATH");
    return identity;
}

DeviceIdentity IdentityOfGivenPath(std::string path) {
    DeviceIdentity identity;
    identity.path = std::move(path);
    return identity;
}

UdevProperties ParseUdevInfo(std::string_view text) {
    UdevProperties properties;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a further line break, end is npos: the whole rest is taken here and removed
        // next, which ends the loop.
        std::string_view line = TrimLineEnd(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.starts_with("E: ")) {
            continue;
        }
        line.remove_prefix(3);
        // Only the first equals sign splits, so "E: A=b=c" gives key "A" and value "b=c". An empty
        // value is kept, an empty key is not.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        // When a key repeats, its last value wins.
        properties.insert_or_assign(std::string(line.substr(0, equals)),
                                    std::string(line.substr(equals + 1)));
    }
    return properties;
}

std::string DecodeUdevString(std::string_view encoded) {
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        unsigned value = 0;
        // An escape spans four characters, so i + 3 must still be inside. In "a\x20b" the digits
        // 20 give 32, a blank, and the loop goes on at "b".
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
            const char* first = encoded.data() + i + 2;
            const auto [end, error] = std::from_chars(first, first + 2, value, 16);
            // Both digits must be used: "\x2g" stops after one, so its backslash is copied as it
            // stands.
            if (error == std::errc() && end == first + 2) {
                decoded += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        decoded += encoded[i];
    }
    return decoded;
}

}  // namespace telvix::serial
