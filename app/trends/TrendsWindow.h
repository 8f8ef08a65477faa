#pragma once

#include <QWidget>
#include <string>

#include "trend/TrendHistory.h"

class QCheckBox;
class QListWidget;

namespace telvix::app {

class TrendPlotWidget;

// The Trends window: the list of series to show, the plot, follow-live, and the exports of the
// visible range as an image (PNG or SVG) and as CSV.
class TrendsWindow : public QWidget {
    Q_OBJECT

  public:
    explicit TrendsWindow(const trend::TrendHistory& history, QWidget* parent = nullptr);

    TrendPlotWidget& Plot() const { return *m_plot; }
    QListWidget& SeriesList() const { return *m_list; }
    QCheckBox& FollowLiveBox() const { return *m_followLive; }
    // Ticks exactly the given series in the list (and so shows them).
    void ShowSeries(const std::vector<trend::TrendSeries>& series);

    // The visible range and series, written to `path`; an error text, empty on success.
    std::string ExportImage(const QString& path) const;
    std::string ExportCsv(const QString& path) const;

  private:
    void FillSeriesList();
    void OnSeriesTicked();
    void ChooseImageExport();
    void ChooseCsvExport();
    void Report(const std::string& error);

    const trend::TrendHistory& m_history;
    TrendPlotWidget* m_plot = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_followLive = nullptr;
};

}  // namespace telvix::app
