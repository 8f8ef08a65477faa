#pragma once

#include <QToolBar>
#include <chrono>

#include "app/recordings/ChunkPlayer.h"

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace telvix::app {

// The controls of an opened session: play/pause, the speed (1x, 10x, as fast as possible), a
// time slider that seeks anywhere, and the session's wall-clock time (UTC) at the position.
class ReplayBar : public QToolBar {
    Q_OBJECT

  public:
    ReplayBar(ChunkPlayer& player, QWidget* parent = nullptr);

    QToolButton& PlayButton() const { return *m_play; }
    QComboBox& SpeedBox() const { return *m_speed; }
    QSlider& TimeSlider() const { return *m_slider; }
    QLabel& TimeLabel() const { return *m_time; }
    // Brings every control to the player's state (after an open).
    void Refresh();

  private:
    void OnPositionChanged();
    void OnSliderValue(int milliseconds);

    ChunkPlayer& m_player;
    QToolButton* m_play = nullptr;
    QComboBox* m_speed = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_time = nullptr;
};

// "2026-12-15T13:40:05.123Z", as events are stamped.
QString UtcText(std::chrono::nanoseconds sinceEpoch);

}  // namespace telvix::app
