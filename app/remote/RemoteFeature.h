#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "app/link/EntryLink.h"
#include "publish/PublishOptions.h"
#include "publish/VehicleViewer.h"
#include "serial/link/LinkHealth.h"

class QAction;
class QLabel;

namespace telvix::app {

class MainWindow;

// Remote vehicles in the application window: each broker URL (from --mqtt or Connection ->
// Open Remote Vehicle...) lists its vehicle as "mqtt: PREFIX" in the port list. Start on that
// entry subscribes and the vehicle's events go through the window's reception as a serial
// link's bytes would; Stop unsubscribes. The status bar tells the broker connection and the
// vehicle's status, and the command buttons are enabled only while the vehicle takes commands.
// Meanwhile the status bar's link health is the vehicle's, as a serial link's would be: it is
// connected once the broker is, and frames that stop coming (a vehicle gone offline, a broken
// connection) show as stale.
class RemoteFeature : public QObject, public EntryLink {
    Q_OBJECT

  public:
    static constexpr const char* kOpenEntry = "Open &Remote Vehicle...";

    // `options` holds the broker options of the command line; with a URL its vehicle is listed
    // and selected. Later URLs use the same certificate and password options.
    RemoteFeature(MainWindow& window, publish::PublishOptions options);
    ~RemoteFeature() override;

    // Lists the vehicle a URL names and selects it; false with the reason when the URL is not
    // usable.
    bool OpenUrl(const QString& url, QString& error);
    QAction& OpenAction() const { return *m_open; }
    QLabel& StatusLabel() const { return *m_status; }
    // The vehicle an entry stands for, if any.
    publish::VehicleViewer* Vehicle(const std::string& entry) const;

    bool Serves(const std::string& entry) const override;
    bool Running() const override { return m_running != nullptr; }
    std::string RunningEntry() const override;
    void Start(const std::string& entry) override;
    void Stop() override;
    core::LinkQueue& Commands() override;

  private:
    void AskForUrl();
    void AddVehicle(const publish::BrokerUrl& url);
    void ShowLink(bool running);
    void OnChanged();
    void FollowHealth();
    void EnableCommandButtons(bool enabled);
    void Post(std::function<void()> notification);

    MainWindow& m_window;
    publish::PublishOptions m_options;
    std::map<std::string, std::unique_ptr<publish::VehicleViewer>> m_vehicles;
    publish::VehicleViewer* m_running = nullptr;
    // The running vehicle's link health, measured as the window's own link's is.
    serial::LinkHealth m_health;
    bool m_healthConnected = false;
    QAction* m_open = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace telvix::app
