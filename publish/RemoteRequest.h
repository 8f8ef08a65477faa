#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace telvix::publish {

// A command a remote operator sent on PREFIX/command:
// {"id":..., "command":"write-program", "program":"123"}. The id (any JSON value) comes back
// in the reply; what the command and program mean is checked by whoever runs it.
struct RemoteRequest {
    nlohmann::ordered_json id;  // null when none was given
    std::string command;
    std::optional<std::string> program;
};

// The request, or the reply that refuses it (with the id when one could be read).
std::variant<RemoteRequest, nlohmann::ordered_json> ParseRemoteRequest(std::string_view payload);

// The reply that refuses a request: {"id":..., "error":"..."}.
nlohmann::ordered_json RemoteError(const nlohmann::ordered_json& id, const std::string& error);

}  // namespace telvix::publish
