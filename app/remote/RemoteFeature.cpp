/*
 * Offers vehicles reached through a broker as further entries among the link's ports. AddVehicle
 * keeps one viewer per entry name, and the dialog reaches Start, Stop and Commands through the
 * entry link set in the constructor. Start points m_running at a viewer and Stop clears it; it
 * decides whether a reported change is shown. Received bytes go through the dialog's own byte
 * handler, while changes end in OnChanged, which updates the label, the command buttons and the
 * link status from the running viewer.
 */
#include "app/remote/RemoteFeature.h"

#include <QAbstractButton>
#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QStatusBar>
#include <variant>

#include "app/controls/PortListBox.h"
#include "app/dialog/AppText.h"
#include "app/dialog/MonitorDialog.h"
#include "app/layout/ControlText.h"
#include "app/shell/LinkStatusView.h"
#include "app/shell/MainWindow.h"
#include "core/display/ControlIds.h"
#include "core/result/Outcome.h"

namespace telvix::app {

namespace {

constexpr int kCommandButtons[] = {core::ids::kReadProgramButton, core::ids::kWriteProgramButton,
                                   core::ids::kResetButton,       core::ids::kClearBButton,
                                   core::ids::kClearFButton,      core::ids::kClearDButton};
constexpr int kProblemShownMs = 10000;

}  // namespace

RemoteFeature::RemoteFeature(MainWindow& window, publish::PublishOptions options)
    : m_window(window), m_options(std::move(options)), m_health(window.EventClock()) {
    m_open = window.ConnectionMenu().addAction(QString::fromLatin1(kOpenEntry));
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(m_open, &QAction::triggered, this, &RemoteFeature::AskForUrl);
    m_status = new QLabel(&window);
    m_status->setVisible(false);
    window.statusBar()->addPermanentWidget(m_status);
    window.Dialog().SetEntryLink(this);
    if (m_options.url) {
        AddVehicle(*m_options.url);
    }
}

// The status view follows m_health and the dialog holds a pointer to this object, so both are
// turned away before the members go. m_running is cleared before the viewer it points to is
// destroyed.
RemoteFeature::~RemoteFeature() {
    m_window.LinkStatus().Follow(m_window.Dialog().Link().Health());
    m_window.Dialog().SetEntryLink(nullptr);
    m_running = nullptr;
    m_vehicles.clear();
}

// The client's network thread hands its notifications here; they run on the window's thread,
// and not at all once this feature has gone.
void RemoteFeature::Post(std::function<void()> notification) {
    QMetaObject::invokeMethod(this, std::move(notification), Qt::QueuedConnection);
}

void RemoteFeature::AskForUrl() {
    bool accepted = false;
    const QString url = QInputDialog::getText(
        &m_window, QStringLiteral("Open Remote Vehicle"),
        QStringLiteral("Broker URL of the vehicle (mqtt://[user@]host[:port]/PREFIX, or mqtts:// "
                       "for TLS):"),
        QLineEdit::Normal, QString(), &accepted);
    QString error;
    // A cancelled dialog and a blank text both end here silently, because OpenUrl is not reached;
    // a text that cannot be parsed is told in a message box.
    if (accepted && !url.trimmed().isEmpty() && !OpenUrl(url, error)) {
        QMessageBox::warning(&m_window, QString::fromLatin1(text::kMessageCaption), error);
    }
}

// Writes `error` on a refusal and leaves it alone on success. The parser's reason continues the
// sentence begun with "it".
bool RemoteFeature::OpenUrl(const QString& url, QString& error) {
    auto parsed = publish::ParseBrokerUrl(url.trimmed().toStdString());
    if (const auto* refusal = std::get_if<publish::BrokerUrlError>(&parsed)) {
        error = QStringLiteral("Not a broker URL: it ") + QString::fromStdString(refusal->reason);
        return false;
    }
    AddVehicle(std::get<publish::BrokerUrl>(parsed));
    return true;
}

void RemoteFeature::AddVehicle(const publish::BrokerUrl& url) {
    // Each viewer takes its own copy of the options, which differs from the common ones in the
    // URL.
    publish::PublishOptions options = m_options;
    options.url = url;
    publish::VehicleViewer::Handlers handlers;
    handlers.reception = [this](std::string_view bytes) {
        for (const char byte : bytes) {
            // Where char is signed, the byte 0xFF reads as -1; the cast makes it 255 again.
            m_window.Dialog().OnByteReceived(static_cast<std::uint8_t>(byte));
        }
    };
    handlers.changed = [this] { OnChanged(); };
    handlers.problem = [this](const std::string& message) {
        m_window.statusBar()->showMessage(QString::fromStdString(message), kProblemShownMs);
    };
    auto viewer = std::make_unique<publish::VehicleViewer>(
        std::move(options),
        [this](std::function<void()> notification) { Post(std::move(notification)); },
        std::move(handlers));
    // Read before the viewer is handed over, since a new entry moves the pointer into the map. For
    // a known entry try_emplace leaves it here, and the spare viewer is destroyed on return.
    const std::string entry = viewer->EntryName();
    // A vehicle opened again keeps the viewer it has, which may be running.
    m_vehicles.try_emplace(entry, std::move(viewer));
    m_window.Dialog().Link().AddPort(entry);
}

// The map keeps ownership. Entries are not removed before the destructor, so a pointer from here,
// such as m_running, stays valid until then.
publish::VehicleViewer* RemoteFeature::Vehicle(const std::string& entry) const {
    const auto found = m_vehicles.find(entry);
    return found == m_vehicles.end() ? nullptr : found->second.get();
}

bool RemoteFeature::Serves(const std::string& entry) const {
    return Vehicle(entry) != nullptr;
}

void RemoteFeature::Start(const std::string& entry) {
    publish::VehicleViewer* vehicle = Vehicle(entry);
    if (vehicle == nullptr) {
        return;
    }
    // A viewer that cannot start is told in the status bar and leaves m_running, the button and
    // the port list as they were.
    if (const core::Outcome started = vehicle->Start(); !started) {
        m_window.statusBar()->showMessage(QString::fromStdString(entry + ": " + started.Text()),
                                          kProblemShownMs);
        return;
    }
    // Set before OnChanged, which returns at once without a running viewer. The health begins at
    // Opening, and the cleared flag lets FollowHealth report this run's first connection.
    m_running = vehicle;
    m_healthConnected = false;
    m_health.OnLinkStateChanged(serial::LinkState::Opening);
    m_window.LinkStatus().Follow(m_health);
    ShowLink(true);
    OnChanged();
}

void RemoteFeature::Stop() {
    if (m_running == nullptr) {
        return;
    }
    publish::VehicleViewer* vehicle = m_running;
    // Cleared before the viewer stops, so a change reported by the stopping finds nothing running
    // and cannot show it as live again. The local pointer still serves for the last status text.
    m_running = nullptr;
    vehicle->Stop();
    m_health.OnLinkStateChanged(serial::LinkState::Stopped);
    m_window.LinkStatus().Follow(m_window.Dialog().Link().Health());
    ShowLink(false);
    m_status->setText(QString::fromStdString(vehicle->StatusText()));
}

std::string RemoteFeature::RunningEntry() const {
    return m_running != nullptr ? m_running->EntryName() : std::string();
}

// To be called only while an entry is running: the queue belongs to the running viewer, and
// m_running is used without a check.
core::LinkQueue& RemoteFeature::Commands() {
    return m_running->CommandQueue();
}

// As the serial link shows a connection: the port list is disabled and the button stops.
void RemoteFeature::ShowLink(bool running) {
    MonitorDialog& dialog = m_window.Dialog();
    dialog.PortList().setEnabled(!running);
    SetControlText(dialog.Control(core::ids::kStartStopButton),
                   QString::fromLatin1(running ? text::kStopCaption : text::kStartCaption));
    // Shown from the first start on and not hidden by a Stop, after which it keeps the last
    // status.
    m_status->setVisible(true);
    // While a vehicle runs, OnChanged sets the buttons by what the viewer allows; after the Stop
    // they are enabled again for the serial link.
    if (!running) {
        EnableCommandButtons(true);
    }
}

void RemoteFeature::OnChanged() {
    // A notification queued before a Stop can still run after it.
    if (m_running == nullptr) {
        return;
    }
    m_status->setText(QString::fromStdString(m_running->StatusText()));
    EnableCommandButtons(m_running->CommandsAllowed());
    FollowHealth();
}

// Connected from the broker's first connection to the Stop: while the broker is away no frame
// comes, and the values show as stale as they do when the vehicle is offline or quiet.
void RemoteFeature::FollowHealth() {
    // The flag makes this happen once per Start: a broker that drops out and returns does not
    // report Connected a second time.
    if (m_running->BrokerConnected() && !m_healthConnected) {
        m_healthConnected = true;
        m_health.OnLinkStateChanged(serial::LinkState::Connected);
    }
    m_window.LinkStatus().Refresh();
}

void RemoteFeature::EnableCommandButtons(bool enabled) {
    for (const int id : kCommandButtons) {
        m_window.Dialog().Control(id)->setEnabled(enabled);
    }
}

}  // namespace telvix::app
