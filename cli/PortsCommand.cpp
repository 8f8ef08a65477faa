/*
 * Lists the serial ports by letting discovery fill a sorted list, then printing each entry, either
 * bare or with the identity looked up for it. Discovery messages go to standard error through a
 * sink that remembers having reported, which decides the exit status at the end.
 */
#include "cli/PortsCommand.h"

#include <iostream>

#include "cli/ExitStatus.h"
#include "cli/OutputErrors.h"
#include "cli/PortMessageSink.h"
#include "serial/discovery/PortEnumeration.h"
#include "serial/discovery/PortIdentification.h"
#include "serial/discovery/SortedPortList.h"
#include "serial/discovery/UdevPortNameSource.h"

namespace telvix::cli {

namespace {

void PrintLong(const std::string& name) {
    const serial::DeviceIdentity identity = serial::IdentifyPort(name);
    std::cout << name << '\t' << identity.VendorProduct() << '\t' << identity.serial << '\t'
              << identity.Description() << '\n';
}

}  // namespace

int RunPorts(const PortsSettings& settings) {
    serial::UdevPortNameSource source;
    serial::SortedPortList list;
    PortMessageSink messages("telvix-cli ports", "");
    serial::EnumeratePorts(list, source, messages);
    for (const std::string& name : list.Entries()) {
        if (settings.longListing) {
            PrintLong(name);
        } else {
            std::cout << name << '\n';
        }
    }
    // An output failure outranks a discovery error, so its status is returned first.
    if (const int status = FinishOutput(std::cout); status != kExitOk) {
        return status;
    }
    return messages.Reported() ? kExitFailure : kExitOk;
}

}  // namespace telvix::cli
