#pragma once

namespace telvix::session {

// A write past the process's file size limit (ulimit -f) raises SIGXFSZ, whose default action
// ends the process at once, without a word and with its file half written. Ignored, the write
// fails with EFBIG instead, which a writer reports as it reports a full disk ("File too
// large"). A handler the program installed itself is left as it is.
void ReportFileSizeLimitAsWriteErrors();

}  // namespace telvix::session
