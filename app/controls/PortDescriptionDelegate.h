#pragma once

#include <QStyledItemDelegate>

namespace telvix::app {

// Shows each port list entry in the open list with the device behind it,
// "ttyUSB0 — FT232R USB UART (A50285BI)", while the entry itself, the name that is opened,
// stays the name. The description is the entry's kDescriptionRole data.
class PortDescriptionDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int kDescriptionRole = Qt::UserRole + 71;

    using QStyledItemDelegate::QStyledItemDelegate;

    // "name — description", or the name alone without a description.
    static QString DisplayText(const QString& name, const QString& description);

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace telvix::app
