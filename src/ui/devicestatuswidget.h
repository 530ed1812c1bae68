#pragma once

#include "device/transport/abstractcomservice.h"
#include "ui_devicestatuswidget.h"

#include <QWidget>

// The status bar's connection texts: the interface board's state on the left,
// the state of the exchanges with the chip on the right, each painted green or
// red by its status while the colour mode is on.
class DeviceStatusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceStatusWidget(QWidget *parent);

public slots:
    void setProbeStatus(AbstractComService::STATUS status, QString msg);
    void setDeviceStatus(AbstractComService::STATUS status, QString msg);
    // Takes effect with the next status; nothing is repainted now.
    void setColorMode(bool enabled);

private:
    Ui_FormWidgetStatus ui;
    bool m_colorMode = false;
};
