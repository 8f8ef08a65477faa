/*
 * Adds the description to an entry's text in the style option alone, so the model's own text stays
 * unchanged.
 */
#include "app/controls/PortDescriptionDelegate.h"

namespace telvix::app {

QString PortDescriptionDelegate::DisplayText(const QString& name, const QString& description) {
    return description.isEmpty() ? name : name + QString::fromUtf8(" \u2014 ") + description;
}

void PortDescriptionDelegate::initStyleOption(QStyleOptionViewItem* option,
                                              const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // The base call must come first: it fills in the text extended here.
    option->text = DisplayText(option->text, index.data(kDescriptionRole).toString());
}

}  // namespace telvix::app
