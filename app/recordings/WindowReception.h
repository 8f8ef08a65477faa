#pragma once

#include <functional>

#include "app/recordings/ChunkReception.h"
#include "session/ChunkClock.h"

namespace telvix::app {

class MainWindow;

// The dialog area's own reception and display as a session's player sees them: chunks go
// through the same byte handler as the link's, their events stamped with the recorded times and
// told to the window's listeners; a seek's state is shown through the same display logic.
class WindowReception final : public ChunkReception {
  public:
    // `restarted` is called after every Restart (listeners that keep a history start over).
    WindowReception(MainWindow& window, std::function<void()> restarted);

    // The window's listeners are told of the events, on the session's times, from now on.
    void Listen();

    void Restart() override;
    void Feed(const session::Chunk& chunk) override;
    void WarmUp(const session::Chunk& chunk) override;
    void TakeOn(const core::TelemetrySnapshot& state, std::string_view recentRxLog) override;

  private:
    void Receive(const session::Chunk& chunk);

    MainWindow& m_window;
    std::function<void()> m_restarted;
    session::ChunkClock m_clock;
};

}  // namespace telvix::app
