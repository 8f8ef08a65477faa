/*
 * Ties the replay controls to a ChunkPlayer in both directions: clicks, speed choices and slider
 * moves become calls on the player, and the player's signals update the button, slider and labels.
 * The player holds the real state and the controls only show it. Updates coming from the player
 * must therefore not look like operator input, or showing a position would itself cause a seek.
 */
#include "app/recordings/ReplayBar.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "app/recordings/SeekSlider.h"
#include "encode/UtcTime.h"

namespace telvix::app {

namespace {

// Cuts off fractions of a millisecond, as QSlider counts in int: 1,999,999 ns gives 1.
int Milliseconds(std::chrono::nanoseconds time) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(time).count());
}

}  // namespace

ReplayBar::ReplayBar(ChunkPlayer& player, QWidget* parent)
    : QToolBar(QStringLiteral("Replay"), parent), m_player(player) {
    setObjectName(QStringLiteral("replayBar"));
    setMovable(false);
    m_play = new QToolButton(this);
    m_play->setCheckable(true);
    addWidget(m_play);
    m_speed = new QComboBox(this);
    m_speed->addItem(QStringLiteral("1x"), static_cast<int>(ReplaySpeed::Recorded));
    m_speed->addItem(QStringLiteral("10x"), static_cast<int>(ReplaySpeed::TenTimes));
    m_speed->addItem(QStringLiteral("As fast as possible"), static_cast<int>(ReplaySpeed::Fastest));
    addWidget(m_speed);
    m_slider = new SeekSlider(this);
    m_slider->setMinimumWidth(200);
    addWidget(m_slider);
    m_elapsed = new QLabel(this);
    addWidget(m_elapsed);
    addSeparator();
    m_wallClock = new QLabel(this);
    addWidget(m_wallClock);

    // `clicked` comes from the operator and not from setChecked, so the PlayingChanged handler
    // below can set the button without calling the player again.
    connect(m_play, &QToolButton::clicked, this,
            [this](bool play) { play ? m_player.Play() : m_player.Pause(); });
    connect(m_speed, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_player.SetSpeed(static_cast<ReplaySpeed>(m_speed->itemData(index).toInt()));
    });
    ConnectSlider();
    connect(&m_player, &ChunkPlayer::PositionChanged, this, &ReplayBar::OnPositionChanged);
    connect(&m_player, &ChunkPlayer::PlayingChanged, this, [this](bool playing) {
        m_play->setChecked(playing);
        m_play->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    });
    Refresh();
}

// A click or a key seeks at once; a drag where it is let go, and a click only once.
void ReplayBar::ConnectSlider() {
    // While the handle is held, value changes are left to the release handler, so a drag costs one
    // seek and not one for each step.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_slider->isSliderDown()) {
            OnSliderValue(value);
        }
    });
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_dragged = false; });
    connect(m_slider, &QSlider::sliderMoved, this, [this] { m_dragged = true; });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        if (m_dragged) {
            OnSliderValue(m_slider->value());
        }
    });
}

// Needed after an open because ChunkPlayer::Open does not emit PositionChanged, and a new duration
// would otherwise not reach the slider.
void ReplayBar::Refresh() {
    // A shorter range can pull the slider's value down, which would otherwise be taken as a seek.
    const QSignalBlocker quiet(m_slider);
    m_slider->setRange(0, Milliseconds(m_player.Duration()));
    m_slider->setSingleStep(1000);
    m_slider->setPageStep(10000);
    m_play->setChecked(m_player.Playing());
    m_play->setText(m_player.Playing() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    OnPositionChanged();
}

void ReplayBar::OnPositionChanged() {
    // Playing goes on during a drag; the handle stays under the mouse while the labels keep
    // following the player.
    if (!m_slider->isSliderDown()) {
        // Unblocked, a position of 1,234,567,890 ns would set the slider to 1234 and come back as
        // a seek to 1,234,000,000 ns, restarting the reception during ordinary play.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(Milliseconds(m_player.Position()));
    }
    m_elapsed->setText(ElapsedText(m_player.Position(), m_player.Duration()));
    m_wallClock->setText(LocalWallClockText(m_player.WallTime()));
    m_wallClock->setToolTip(UtcText(m_player.WallTime()));
}

void ReplayBar::OnSliderValue(int milliseconds) {
    m_player.SeekTo(std::chrono::milliseconds(milliseconds));
}

}  // namespace telvix::app
