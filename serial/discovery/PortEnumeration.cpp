/*
 * Fills an owner's port list from a single scan and turns the outcome into 1 or 0, with at most
 * one message to the operator.
 */
#include "serial/discovery/PortEnumeration.h"

#include <cstdio>

namespace telvix::serial {

std::string EnumerationErrorText(int error) {
    char text[80];
    std::snprintf(text, sizeof text, "Error %d on trying enumerate device interfaces.\n", error);
    return text;
}

int EnumeratePorts(PortList& list, PortNameSource& source, MessageSink& messages) {
    list.Reset();
    const PortScan scan = source.ScanPorts();
    int count = 0;
    int error = 0;
    for (const std::string& name : scan.names) {
        if (name.size() > kMaxPortNameLength) {
            error = kErrorMoreData;
            break;
        }
        ++count;
        list.Add(name);
    }
    // An overlong name found first outranks the scan's own error, so one code at most is reported.
    if (error == 0) {
        error = scan.error;
    }
    if (error != 0) {
        messages.ShowMessage(EnumerationErrorText(error));
        return 0;
    }
    if (count == 0) {
        return 0;
    }
    list.SelectFirst();
    return 1;
}

}  // namespace telvix::serial
