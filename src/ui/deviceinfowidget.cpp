#include "ui/deviceinfowidget.h"

#include "ui_deviceinfowidget.h"

DeviceInfoWidget::DeviceInfoWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeviceInfoWidget)
{
    ui->setupUi(this);
}

DeviceInfoWidget::~DeviceInfoWidget()
{
    delete ui;
}

void DeviceInfoWidget::setDeviceName(const QString &name)
{
    ui->labelDeviceName->setText(name);
}

void DeviceInfoWidget::setDeviceDescription(const QString &description)
{
    ui->labelDeviceDescription->setText(description);
}
