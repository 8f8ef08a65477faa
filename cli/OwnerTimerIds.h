#pragma once

namespace telvix::cli {

// The monitor's own timers on the owner loop, one identifier each: a timer started under an
// identifier already in use replaces the other. The display's timers have positive identifiers.
inline constexpr int kRecordFlushTimer = -1;
inline constexpr int kLinkCheckTimer = -2;
inline constexpr int kSessionCommitTimer = -3;
inline constexpr int kPublishTickTimer = -4;

}  // namespace telvix::cli
