#pragma once

#include "ui/controller/abstractdevice.h"

class QAction;
class QTimer;
class DeviceStatusWidget;
class Dmrx318StatusWidget;

// The one evaluated device: builds the DMRX318's pages, status widgets and
// menus, and drives the 1000 ms poll timer that refreshes them.
class DeviceModel : public AbstractDevice
{
    Q_OBJECT

public:
    explicit DeviceModel(QWidget *parent);
    ~DeviceModel() override;

    QList<QWidget *> &tabs() override;
    QWidget *headerWidget() override;
    QWidget *topWidget() override;
    QWidget *statusBarWidget() override;
    void createMenus(QMenuBar *menuBar) override;
    void tabChanged(int index) override;

    QTimer *pollTimer() const { return m_pollTimer; }
    QAction *autoPollAction() const { return m_autoPollAction; }

private slots:
    void handleDeviceConnect(int status, QString msg);
    void handleUpdateDevices();

private:
    void updateTabs();
    void updateTopWidget();

    QTimer *m_pollTimer = nullptr;
    QAction *m_autoPollAction = nullptr;
    DeviceStatusWidget *m_statusBarWidget = nullptr;
    Dmrx318StatusWidget *m_chipStatusWidget = nullptr;
};
