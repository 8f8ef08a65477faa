/*
 * Rebuilds serial bytes from a published JSON event, choosing the conversion by its "event" field.
 * Frame text goes back from UTF-8 to single bytes, a reply is parsed from its hexadecimal log, and
 * a CRC error becomes a fixed failing frame.
 */
#include "publish/ReceptionBytes.h"

#include <charconv>
#include <sstream>

#include "core/protocol/CommandReply.h"

namespace telvix::publish {

namespace {

// "S", "Z" and four CRC positions that no hexadecimal digit matches.
constexpr const char* kFailingFrame = "SZ----";

std::string ReplyBytes(const std::string& log) {
    std::istringstream words(log);
    std::string word;
    std::string bytes;
    while (words >> word) {
        unsigned value = 0;
        const char* end = word.data() + word.size();
        // Two digits at most fit a byte. from_chars stops at the first character that is no digit,
        // so "0x4G" fails the end test and voids the whole reply.
        if (word.size() != 4 || word.compare(0, 2, "0x") != 0 ||
            std::from_chars(word.data() + 2, end, value, 16).ptr != end) {
            return {};
        }
        bytes.push_back(static_cast<char>(value));
    }
    return bytes.size() == core::CommandReply::kBytes ? bytes : std::string();
}

// The pointer leads into the event itself, so it holds only while the event lives unchanged.
const std::string* TextField(const nlohmann::json& event, const char* key) {
    const auto field = event.find(key);
    return field != event.end() && field->is_string() ? field->get_ptr<const std::string*>()
                                                      : nullptr;
}

}  // namespace

std::string Utf8ToLatin1(const std::string& text, bool& ok) {
    std::string bytes;
    ok = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            // Only leads C2 and C3 encode 0x80 to 0xFF: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            bytes.push_back(static_cast<char>(lead));
        } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            const auto next = static_cast<unsigned char>(text[++i]);
            bytes.push_back(static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F)));
        } else {
            ok = false;
            return {};
        }
    }
    return bytes;
}

std::string ReceptionBytes(const nlohmann::json& event) {
    const std::string* kind = TextField(event, "event");
    if (kind == nullptr) {
        return {};
    }
    if (*kind == "frame") {
        const std::string* text = TextField(event, "text");
        // Not looked at afterwards: a failed conversion already returns an empty string.
        bool ok = false;
        return text != nullptr ? Utf8ToLatin1(*text, ok) : std::string();
    }
    if (*kind == "reply") {
        const std::string* log = TextField(event, "log");
        return log != nullptr ? ReplyBytes(*log) : std::string();
    }
    if (*kind == "crc_error") {
        return kFailingFrame;
    }
    return {};
}

}  // namespace telvix::publish
