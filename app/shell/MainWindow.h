#pragma once

#include <QMainWindow>

#include "SerialLink.h"

class QMenu;
class QScrollArea;

namespace telvix {

class MonitorDialog;

// The application window: the monitor's dialog area in the middle, unchanged, with a menu bar
// above it and a status bar below. Menus are filled by the features that own their entries; a
// menu without entries is not shown. Closing the window runs the dialog area's close sequence,
// and the dialog area's own Close entry closes the window.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(LinkOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when the dialog area had to give up at start-up (already reported).
    bool StartedUp() const;

    MonitorDialog& Dialog() const { return *m_dialog; }
    QMenu& FileMenu() const { return *m_fileMenu; }
    QMenu& ConnectionMenu() const { return *m_connectionMenu; }
    QMenu& ViewMenu() const { return *m_viewMenu; }
    QMenu& HelpMenu() const { return *m_helpMenu; }
    // Holds the dialog area; scrolls it when the window is smaller than its natural size.
    QScrollArea& DialogScrollArea() const { return *m_scrollArea; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QMenu* AddMenu(const char* title);
    QSize InitialSize() const;
    void OnDialogFinished();

    MonitorDialog* m_dialog = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_connectionMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    bool m_dialogFinished = false;
};

}  // namespace telvix
