/*
 * Gives a command its --from and --to options, whose readers parse the text straight into the
 * caller's optionals; they hold references, so both optionals must exist for as long as a reader
 * can run.
 */
#include "cli/TimeRangeOptions.h"

namespace telvix::cli {

namespace {

args::Reader TimeReader(std::optional<TimeArgument>& target) {
    return [&target](const std::string& text) -> std::string {
        // A refused text also clears a time that an earlier one had stored.
        target = ParseTimeArgument(text);
        return target ? "" : kTimeNeeded;
    };
}

}  // namespace

void AddTimeRangeOptions(args::Command& command, std::optional<TimeArgument>& from,
                         std::optional<TimeArgument>& to) {
    command.AddOption("--from", "TIME", "Start of the range (default: the recording's start)",
                      TimeReader(from));
    command.AddOption("--to", "TIME", "End of the range, included (default: the recording's end)",
                      TimeReader(to));
}

}  // namespace telvix::cli
