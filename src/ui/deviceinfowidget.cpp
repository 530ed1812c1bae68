/*
 * Sets up the header form and passes the name and description straight to its two labels.
 */
#include "ui/deviceinfowidget.h"

DeviceInfoWidget::DeviceInfoWidget(QWidget *parent)
    : QWidget(parent)
{
    ui.setupUi(this);
}

void DeviceInfoWidget::setDeviceName(const QString &name)
{
    ui.labelDeviceName->setText(name);
}

void DeviceInfoWidget::setDeviceDescription(const QString &description)
{
    ui.labelDeviceDescription->setText(description);
}
