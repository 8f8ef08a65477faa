#pragma once

#include <QToolBar>
#include <chrono>

#include "app/recordings/ChunkPlayer.h"
#include "app/recordings/ReplayTimeText.h"

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace telvix::app {

// The controls of an opened session: play/pause, the speed (1x, 10x, as fast as possible), a
// time slider that seeks anywhere (a click jumps to the moment clicked), the position and the
// duration as elapsed time ("1:23 / 10:05"), and the session's wall-clock time at the position
// in local time (in UTC, as events are stamped, in its tool tip).
class ReplayBar : public QToolBar {
    Q_OBJECT

  public:
    ReplayBar(ChunkPlayer& player, QWidget* parent = nullptr);

    QToolButton& PlayButton() const { return *m_play; }
    QComboBox& SpeedBox() const { return *m_speed; }
    QSlider& TimeSlider() const { return *m_slider; }
    QLabel& ElapsedLabel() const { return *m_elapsed; }
    QLabel& WallClockLabel() const { return *m_wallClock; }
    // Brings every control to the player's state (after an open).
    void Refresh();

  private:
    void ConnectSlider();
    void OnPositionChanged();
    void OnSliderValue(int milliseconds);

    ChunkPlayer& m_player;
    QToolButton* m_play = nullptr;
    QComboBox* m_speed = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_wallClock = nullptr;
    // The handle was dragged since the button went down: the seek waits for its release.
    bool m_dragged = false;
};

}  // namespace telvix::app
