#include "PortsCommand.h"

#include <iostream>

#include "ExitStatus.h"
#include "OutputErrors.h"
#include "PortMessageSink.h"
#include "discovery/PortEnumeration.h"
#include "discovery/PortIdentification.h"
#include "discovery/SortedPortList.h"
#include "discovery/UdevPortNameSource.h"

namespace telvix::cli {

namespace {

void PrintLong(const std::string& name) {
    const DeviceIdentity identity = IdentifyPort(name);
    std::cout << name << '\t' << identity.VendorProduct() << '\t' << identity.serial << '\t'
              << identity.Description() << '\n';
}

}  // namespace

int RunPorts(const PortsSettings& settings) {
    UdevPortNameSource source;
    SortedPortList list;
    PortMessageSink messages("telvix-cli ports", "");
    EnumeratePorts(list, source, messages);
    for (const std::string& name : list.Entries()) {
        if (settings.longListing) {
            PrintLong(name);
        } else {
            std::cout << name << '\n';
        }
    }
    if (const int status = FinishOutput(std::cout); status != kExitOk) {
        return status;
    }
    return messages.Reported() ? kExitFailure : kExitOk;
}

}  // namespace telvix::cli
