#pragma once

#include "ui_deviceinfowidget.h"

#include <QWidget>

// The header strip of the main window: the device's name, its description and
// the maker's logo.
class DeviceInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceInfoWidget(QWidget *parent);

    void setDeviceName(const QString &name);
    void setDeviceDescription(const QString &description);

private:
    Ui_DeviceInfoWidget ui;
};
