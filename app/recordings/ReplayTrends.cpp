/*
 * Connects two replay signals to one restart of the trend recorder; with the trends as context
 * object, the destruction of either side ends the connections.
 */
#include "app/recordings/ReplayTrends.h"

#include "app/recordings/SessionReplayFeature.h"
#include "app/trends/TrendsFeature.h"

namespace telvix::app {

void RestartTrendsWithReplay(SessionReplayFeature& replay, TrendsFeature& trends) {
    const auto restart = [&trends] { trends.Recorder().Restart(); };
    QObject::connect(&replay, &SessionReplayFeature::Restarted, &trends, restart);
    QObject::connect(&replay, &SessionReplayFeature::Closed, &trends, restart);
}

}  // namespace telvix::app
