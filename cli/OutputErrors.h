#pragma once

#include <ostream>

namespace telvix::cli {

// How a command ends when the results it writes cannot all be written. Results that are lost
// are a failure, never a success with nothing said:
//   the reader went away (a closed pipe: `telvix-cli decode big.bin | head`): a quiet end with
//     kExitReaderGone, as a tool that the broken pipe's signal ended would give;
//   anything else (a full disk, a closed or failed file): "telvix-cli: cannot write the
//     output: <reason>" on standard error and kExitFailure.
// `error` is the system's error number of the failed write or flush; 0 when unknown.
int ReportOutputFailure(int error);

// The final flush of a command's results: kExitOk when everything reached `out`, otherwise
// what ReportOutputFailure gives.
int FinishOutput(std::ostream& out);

// The error number a failed stream left, for ReportOutputFailure: errno when the stream has
// failed and errno says why, EIO when it has failed for no reason given, 0 while it is good.
int OutputErrorOf(const std::ostream& out);

// A closed pipe must come back from write as an error the command can report, not end the
// process at once with its recording half written. Call once at start-up, before any thread.
void ReportBrokenPipesAsErrors();

}  // namespace telvix::cli
