#include "MainWindow.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>

#include "MonitorDialog.h"
#include "shell/HideEmptyMenu.h"

namespace telvix {

MainWindow::MainWindow(LinkOptions options, QWidget* parent)
    : QMainWindow(parent), m_dialog(new MonitorDialog(std::move(options))) {
    // The dialog area becomes a part of this window instead of a window of its own.
    m_dialog->setWindowFlags(Qt::Widget);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidget(m_dialog);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    setCentralWidget(m_scrollArea);
    m_fileMenu = AddMenu("&File");
    m_connectionMenu = AddMenu("&Connection");
    m_viewMenu = AddMenu("&View");
    m_helpMenu = AddMenu("&Help");
    statusBar()->setSizeGripEnabled(true);
    setWindowTitle(m_dialog->windowTitle());
    setWindowIcon(m_dialog->windowIcon());
    connect(m_dialog, &QDialog::finished, this, &MainWindow::OnDialogFinished);
    resize(InitialSize());
}

MainWindow::~MainWindow() = default;

bool MainWindow::StartedUp() const {
    return m_dialog->StartedUp();
}

QMenu* MainWindow::AddMenu(const char* title) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
    new HideEmptyMenu(*menu);
    return menu;
}

// The dialog area at its natural size with the bars around it, but never larger than the
// screen: the scroll area then makes the rest reachable.
QSize MainWindow::InitialSize() const {
    const QSize natural(m_dialog->width(), m_dialog->height() + menuBar()->sizeHint().height() +
                                               statusBar()->sizeHint().height());
    return natural.boundedTo(screen()->availableGeometry().size());
}

// The dialog area's close sequence runs once, whichever way the window is closed.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_dialogFinished) {
        m_dialogFinished = true;
        m_dialog->reject();
    }
    event->accept();
}

// The dialog area's own Close entry ended it: the window goes with it.
void MainWindow::OnDialogFinished() {
    if (!m_dialogFinished) {
        m_dialogFinished = true;
        close();
    }
}

}  // namespace telvix
