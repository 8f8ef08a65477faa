/*
 * Parses a remote command's JSON payload into a request, or into the error reply to send back,
 * checking only the types of the fields.
 */
#include "publish/RemoteRequest.h"

namespace telvix::publish {

nlohmann::ordered_json RemoteError(const nlohmann::ordered_json& id, const std::string& error) {
    nlohmann::ordered_json reply;
    reply["id"] = id;
    reply["error"] = error;
    return reply;
}

std::variant<RemoteRequest, nlohmann::ordered_json> ParseRemoteRequest(std::string_view payload) {
    // With exceptions off, malformed input yields a discarded value, tested next.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(payload, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return RemoteError(nullptr, "not a JSON object");
    }
    RemoteRequest request;
    // Read before the other fields, so that their refusals can carry it back.
    if (const auto id = json.find("id"); id != json.end()) {
        request.id = *id;
    }
    const auto command = json.find("command");
    if (command == json.end() || !command->is_string()) {
        return RemoteError(request.id, "\"command\" must be a command name");
    }
    request.command = command->get<std::string>();
    if (const auto program = json.find("program"); program != json.end()) {
        // A "program" of null is refused too; only leaving the key out means no program.
        if (!program->is_string()) {
            return RemoteError(request.id, "\"program\" must be a text of three digits");
        }
        request.program = program->get<std::string>();
    }
    return request;
}

}  // namespace telvix::publish
