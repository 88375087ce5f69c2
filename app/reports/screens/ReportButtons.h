#pragma once

#include <QBoxLayout>
#include <QPushButton>
#include <QString>

namespace tintor
{

// A button of the report windows' button bar: its caption is also its accessible name.
inline QPushButton *addBarButton(
    QWidget *parent, QBoxLayout *bar, const QString &objectName, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(caption);
    bar->addWidget(button);
    return button;
}

} // namespace tintor
