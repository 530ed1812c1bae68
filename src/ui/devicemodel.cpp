#include "ui/devicemodel.h"

#include "device/registers/i2cslave.h"
#include "device/transport/abstractcomservice.h"
#include "script/scriptingwidget.h"
#include "ui/controller/appinfo.h"
#include "ui/deviceinfowidget.h"
#include "ui/devicestatuswidget.h"
#include "ui/dmrx318statuswidget.h"
#include "ui/generalwidget.h"
#include "ui/registerwidget.h"
#include "ui/updateablewidgetinteface.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QTimer>

namespace {
constexpr int PollIntervalMs = 1000;
}

DeviceModel::DeviceModel(QWidget *parent)
    : AbstractDevice(parent)
{
    deviceModelInstance = this;
    m_pollTimer = new QTimer(this);
    // Direct, in this order: the pages refresh before the status panel.
    connect(m_pollTimer, &QTimer::timeout, this, &DeviceModel::updateTabs, Qt::DirectConnection);
    connect(m_pollTimer, &QTimer::timeout, this, &DeviceModel::updateTopWidget, Qt::DirectConnection);
}

DeviceModel::~DeviceModel()
{
    // Nothing may reach a model that is gone; a newer model keeps its place.
    if (deviceModelInstance == this)
        deviceModelInstance = nullptr;
}

QList<QWidget *> &DeviceModel::tabs()
{
    // Pages, in tab order: "&General USB", "Register Map", "Script".
    auto *generalPage = new GeneralWidget(this);
    generalPage->setObjectName(QStringLiteral("&General USB"));
    m_tabs.append(generalPage);

    // The register page shows the last slave's registers; without a slave
    // there is none.
    if (!m_slaves.isEmpty()) {
        auto *registerPage = new RegisterWidget(&m_slaves.last()->m_registers, this);
        registerPage->setObjectName(QStringLiteral("Register Map"));
        m_tabs.append(registerPage);
        // Queued: the status bar takes the device check's result from the event loop.
        AbstractComService::registerStatusMetaType();
        if (m_statusBarWidget)
            connect(registerPage, &RegisterWidget::deviceStatus, m_statusBarWidget,
                    &DeviceStatusWidget::setDeviceStatus, Qt::QueuedConnection);
    }
    auto *scriptPage = new ScriptingWidget(this);
    scriptPage->setObjectName(QStringLiteral("Script"));
    m_tabs.append(scriptPage);

    return m_tabs;
}

QWidget *DeviceModel::headerWidget()
{
    auto *header = new DeviceInfoWidget(this);
    header->setDeviceName(APP_DEVICE_NAME);
    header->setDeviceDescription(APP_DEVICE_DESCRIPTION);
    return header;
}

// The panel connects to the transport, so setComService must have run.
QWidget *DeviceModel::topWidget()
{
    m_chipStatusWidget = new Dmrx318StatusWidget(this);
    return m_chipStatusWidget;
}

QWidget *DeviceModel::statusBarWidget()
{
    auto *status = new DeviceStatusWidget(this);
    // Queued: a status may be emitted on the poll thread or on the thread of a
    // failing exchange.
    AbstractComService::registerStatusMetaType();
    if (m_comService) {
        connect(m_comService, &AbstractComService::probeStatus, status, &DeviceStatusWidget::setProbeStatus,
                Qt::QueuedConnection);
        connect(m_comService, &AbstractComService::deviceStatus, status, &DeviceStatusWidget::setDeviceStatus,
                Qt::QueuedConnection);
    }
    m_statusBarWidget = status;
    m_statusBarWidget->setColorMode(true);
    return m_statusBarWidget;
}

void DeviceModel::createMenus(QMenuBar *menuBar)
{
    QMenu *fileMenu = menuBar->addMenu(QStringLiteral("&File"));
    QAction *exitAction = new QAction(QStringLiteral("Exit"), this);
    connect(exitAction, &QAction::triggered, &QCoreApplication::quit);
    fileMenu->addAction(exitAction);

    QMenu *preferencesMenu = menuBar->addMenu(tr("&Preferences"));
    m_autoPollAction = new QAction(tr("Auto Poll"), this);
    m_autoPollAction->setCheckable(true);
    connect(m_autoPollAction, &QAction::toggled, this, &DeviceModel::handleUpdateDevices);
    // Checking it emits toggled(true), which starts the poll timer.
    m_autoPollAction->setChecked(true);
    preferencesMenu->addAction(m_autoPollAction);

    QMenu *helpMenu = menuBar->addMenu(QStringLiteral("&Help"));
    QAction *aboutAction = new QAction(tr("About"), this);
    connect(aboutAction, &QAction::triggered, this, &DeviceModel::handleAbout);
    helpMenu->addAction(aboutAction);
}

void DeviceModel::tabChanged(int)
{
}

void DeviceModel::handleDeviceConnect(int, QString)
{
    handleUpdateDevices();
}

void DeviceModel::handleUpdateDevices()
{
    if (m_autoPollAction && m_autoPollAction->isChecked())
        m_pollTimer->start(PollIntervalMs);
    else
        m_pollTimer->stop();
}

void DeviceModel::updateTabs()
{
    const QList<QWidget *> pages = m_tabs;
    for (QWidget *page : pages) {
        if (auto *updateable = dynamic_cast<UpdateableWidgetInteface *>(page))
            updateable->updateWidget();
    }
}

void DeviceModel::updateTopWidget()
{
    if (m_chipStatusWidget)
        m_chipStatusWidget->updateWidget();
}
