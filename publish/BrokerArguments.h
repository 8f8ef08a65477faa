#pragma once

#include <string>

#include "publish/PublishOptions.h"

namespace telvix::args {
class Command;
}

namespace telvix::publish {

// The options that say how to reach a broker, the same for every program that talks to one:
// --mqtt URL (described by `urlHelp`), --mqtt-password-file, --mqtt-ca, --mqtt-cert and
// --mqtt-key. The password itself never comes from the command line (see BrokerPassword).
void AddBrokerOptions(args::Command& command, PublishOptions& options, std::string urlHelp);

}  // namespace telvix::publish
