/*
 * Builds a window around one plot and a ticked list of series, and writes what the plot shows to
 * files. The list's check marks decide the series: a change in them is gathered into one vector
 * and handed to the plot. The plot itself owns the time range and the follow-live state, which the
 * check box mirrors in both directions. Exports ask the plot for its current request and pass it
 * with the history to the writers, so a file covers the range and series on screen. Errors travel
 * as text, and only the button handlers turn them into a message box.
 */
#include "app/trends/TrendsWindow.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <fstream>

#include "app/trends/TrendPlotWidget.h"
#include "trend/TrendCsv.h"
#include "trendview/TrendPlotFile.h"
#include "trendview/TrendPlotLayout.h"

namespace telvix::app {

namespace {

// What a new window shows: the engine, the road and the fuel.
constexpr std::array<trend::TrendSeries, 5> kFirstShown{
    trend::TrendSeries::Speed, trend::TrendSeries::Tacho, trend::TrendSeries::Temperature,
    trend::TrendSeries::FuelLevelPercent, trend::TrendSeries::FuelLevelLitres};

// A string_view need not end in a zero, so its length is passed along.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

// The history is kept by reference and must outlive the window. Qt::Window makes this a window of
// its own even when it has a parent.
TrendsWindow::TrendsWindow(const trend::TrendHistory& history, QWidget* parent)
    : QWidget(parent, Qt::Window), m_history(history) {
    setWindowTitle(QStringLiteral("Trends"));
    m_plot = new TrendPlotWidget(history, this);
    m_list = new QListWidget(this);
    m_list->setMaximumWidth(240);
    m_followLive = new QCheckBox(QStringLiteral("Follow live"), this);
    m_followLive->setChecked(m_plot->FollowLive());
    auto* whole = new QPushButton(QStringLiteral("Whole history"), this);
    auto* exportImage = new QPushButton(QStringLiteral("Export image..."), this);
    auto* exportCsv = new QPushButton(QStringLiteral("Export CSV..."), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_followLive);
    bar->addWidget(whole);
    bar->addStretch();
    bar->addWidget(exportImage);
    bar->addWidget(exportCsv);
    auto* body = new QHBoxLayout;
    body->addWidget(m_list);
    body->addWidget(m_plot, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    // The list is filled before itemChanged is connected; otherwise setting up the items would
    // already call OnSeriesTicked, with the list half built.
    FillSeriesList();
    connect(m_list, &QListWidget::itemChanged, this, &TrendsWindow::OnSeriesTicked);
    // The box and the plot drive each other. This does not go round forever, because setChecked
    // emits toggled only when the state really changes.
    connect(m_followLive, &QCheckBox::toggled, m_plot, &TrendPlotWidget::SetFollowLive);
    connect(m_plot, &TrendPlotWidget::FollowLiveChanged, m_followLive, &QCheckBox::setChecked);
    connect(whole, &QPushButton::clicked, m_plot, &TrendPlotWidget::ShowWholeHistory);
    connect(exportImage, &QPushButton::clicked, this, &TrendsWindow::ChooseImageExport);
    connect(exportCsv, &QPushButton::clicked, this, &TrendsWindow::ChooseCsvExport);
    ShowSeries({kFirstShown.begin(), kFirstShown.end()});
    resize(1100, 600);
}

void TrendsWindow::FillSeriesList() {
    for (std::size_t i = 0; i < trend::kTrendSeriesCount; ++i) {
        const auto series = static_cast<trend::TrendSeries>(i);
        QPixmap swatch(12, 12);
        swatch.fill(trendview::SeriesColor(series));
        auto* item = new QListWidgetItem(QIcon(swatch), Text(trend::Info(series).label), m_list);
        // The enum value travels with the item, and ShowSeries and OnSeriesTicked read it back
        // from here. The loop relies on the series being numbered from 0 without gaps.
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TrendsWindow::ShowSeries(const std::vector<trend::TrendSeries>& series) {
    // Without the block each changed row would pass a half-updated selection to the plot. The list
    // still repaints, since it listens to its model and not to its own signals.
    const QSignalBlocker block(m_list);
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const auto one = static_cast<trend::TrendSeries>(item->data(Qt::UserRole).toInt());
        const bool shown = std::find(series.begin(), series.end(), one) != series.end();
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    // The blocked changes reached no one, so the plot is told once here. It gets the list's order,
    // whatever order the argument had.
    OnSeriesTicked();
}

// The plot shows the ticked series in the list's order.
void TrendsWindow::OnSeriesTicked() {
    std::vector<trend::TrendSeries> shown;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        if (item->checkState() == Qt::Checked) {
            shown.push_back(static_cast<trend::TrendSeries>(item->data(Qt::UserRole).toInt()));
        }
    }
    m_plot->SetSeries(std::move(shown));
}

std::string TrendsWindow::ExportImage(const QString& path) const {
    trendview::TrendPlotRequest request = m_plot->Request();
    // Only this copy loses the cursor; the plot on screen keeps its own. The file is at least the
    // standard size and grows with a larger plot, width and height separately.
    request.cursor.reset();
    return trendview::WriteTrendPlotFile(m_history, request, path.toStdString(),
                                         std::max(m_plot->width(), trendview::kPlotFileWidth),
                                         std::max(m_plot->height(), trendview::kPlotFileHeight));
}

std::string TrendsWindow::ExportCsv(const QString& path) const {
    // Binary mode keeps line ends as the writer produces them, with no translation on Windows.
    std::ofstream out(path.toStdString(), std::ios::binary);
    const trendview::TrendPlotRequest request = m_plot->Request();
    // A file that did not open ends the check at once, so the writer is never called on it.
    if (!out || !trend::WriteTrendCsv(out, m_history, request.series, request.from, request.to)) {
        return "cannot write '" + path.toStdString() + "'";
    }
    return {};
}

void TrendsWindow::ChooseImageExport() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export the visible range as an image"), QStringLiteral("trends.png"),
        QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
    // A cancelled dialog returns an empty path, and nothing is written or reported. Only the path
    // goes on to the export, not the filter picked in the dialog.
    if (!path.isEmpty()) {
        Report(ExportImage(path));
    }
}

void TrendsWindow::ChooseCsvExport() {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export the visible range as CSV"),
                                     QStringLiteral("trends.csv"), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) {
        Report(ExportCsv(path));
    }
}

void TrendsWindow::Report(const std::string& error) {
    // An empty text is how the exports say they succeeded.
    if (!error.empty()) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
    }
}

}  // namespace telvix::app
