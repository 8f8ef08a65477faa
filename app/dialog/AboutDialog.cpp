/*
 * Builds the about box from its template, which also fills m_controls, so the version line and the
 * OK button can then be reached by identifier.
 */
#include "app/dialog/AboutDialog.h"

#include <QPushButton>

#include "app/Resources.h"
#include "app/dialog/AppText.h"
#include "app/layout/ControlFactory.h"
#include "app/layout/ControlText.h"

namespace telvix::app {
AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    // Set before the layout, because font() supplies the dialog units below.
    setFont(DialogFont());
    setWindowTitle(QString::fromLatin1(text::kAboutCaption));
    BuildDialog(this, AboutDialogTemplate(), UnitsForTemplate(font(), AboutDialogTemplate()),
                m_controls);
    SetControlText(Control(kVersionLineId),
                   QString::fromLatin1(text::kTitlePrefix) + QString::fromLatin1(text::kVersion));
    // A missing control or one of another type gives null and is left unconnected.
    if (auto* ok = qobject_cast<QPushButton*>(Control(kOkId))) {
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
}

}  // namespace telvix::app
