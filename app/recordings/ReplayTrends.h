#pragma once

namespace telvix::app {

class SessionReplayFeature;
class TrendsFeature;

// An opened session's trends are its own values on the recorded times: the trend history starts
// over whenever the replay starts over (opened, or sought back) and when the session is closed,
// so that live values and a session's never share one time axis.
void RestartTrendsWithReplay(SessionReplayFeature& replay, TrendsFeature& trends);

}  // namespace telvix::app
