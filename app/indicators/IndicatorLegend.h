#pragma once

#include <QDialog>

#include "app/indicators/IndicatorImages.h"

class QGridLayout;

namespace telvix::app {

// The "Indicator Legend" window: every lamp's lit image with its name, and what the two LED
// colours mean. It reads no state; it explains the pictures.
class IndicatorLegend : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kTitle = "Indicator Legend";

    explicit IndicatorLegend(QWidget* parent = nullptr);

  private:
    void AddLeds(QGridLayout& grid);
    void AddLamps(QGridLayout& grid, int firstRow);

    IndicatorImages m_images;
};

}  // namespace telvix::app
