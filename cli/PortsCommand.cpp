#include "PortsCommand.h"

#include <iostream>

#include "ExitStatus.h"
#include "OutputErrors.h"
#include "PortMessageSink.h"
#include "discovery/PortEnumeration.h"
#include "discovery/SortedPortList.h"
#include "discovery/UdevPortNameSource.h"

namespace telvix::cli {

int RunPorts() {
    UdevPortNameSource source;
    SortedPortList list;
    PortMessageSink messages("telvix-cli ports", "");
    EnumeratePorts(list, source, messages);
    for (const std::string& name : list.Entries()) {
        std::cout << name << '\n';
    }
    if (const int status = FinishOutput(std::cout); status != kExitOk) {
        return status;
    }
    return messages.Reported() ? kExitFailure : kExitOk;
}

}  // namespace telvix::cli
