#pragma once

#include <string>
#include <string_view>

#include "publish/BrokerUrl.h"

namespace telvix::publish {

// The name of a published vehicle's queue folder: HOST_PORT_PREFIX, and @CLIENTID after it for a
// client id of its own (empty: the default one). Letters, digits, '.' and '-' stay; a '/' in the
// prefix becomes '_' (the name earlier versions gave, so that simple prefixes keep their queue);
// every other byte, '_' included, becomes %XX. So no two brokers, prefixes or client ids share
// a folder. A name longer than a file name may be keeps its beginning and ends in '~' and a hash
// of the whole name ('~' is escaped everywhere else).
std::string QueueFolderName(const BrokerUrl& url, std::string_view clientId);

}  // namespace telvix::publish
