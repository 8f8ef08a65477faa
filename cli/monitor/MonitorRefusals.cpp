/*
 * Checks the settings in a fixed order, publishing options before files, and stops at the first
 * refusal, so that one run tells one reason.
 */
#include "cli/monitor/MonitorRefusals.h"

#include <iostream>
#include <string>

#include "cli/ExitStatus.h"
#include "cli/NewFileCheck.h"
#include "cli/monitor/MonitorTool.h"

namespace telvix::cli {

namespace {

int Refuse(const std::string& refusal) {
    std::cerr << kMonitorTool << ": " << refusal << '\n';
    return kExitInputError;
}

}  // namespace

int RefuseUnusableSettings(const MonitorSettings& settings) {
    // Both checks run before the loop starts, since the list is built first; the order here only
    // decides which refusal is told.
    for (const std::string& refusal : {publish::OptionsWithoutBrokerRefusal(settings.publish),
                                       publish::RemoteCommandRefusal(settings.publish)}) {
        if (!refusal.empty()) {
            return Refuse(refusal);
        }
    }
    for (const std::string* path : {&settings.recordPath, &settings.sessionPath}) {
        if (path->empty()) {
            continue;
        }
        // One overwrite setting covers both files.
        if (const std::string refusal = NewFileRefusal(*path, settings.overwrite);
            !refusal.empty()) {
            return Refuse(refusal);
        }
    }
    return kExitOk;
}

}  // namespace telvix::cli
