/*
 * Base of the device controller. It owns the slave list and the single transport. By default it
 * returns no frame widgets, hands out the page list as it stands, and builds File and Help menus.
 * Subclasses override the getters. The destructor frees the slaves, then stops the transport,
 * waits for it and deletes it through deleteComService.
 */
#include "ui/controller/abstractdevice.h"

#include "device/registers/i2cslave.h"
#include "device/transport/abstractcomservice.h"
#include "ui/controller/aboutwidget.h"

#include <QCoreApplication>
#include <QMenuBar>

AbstractDevice *deviceModelInstance = nullptr;

AbstractDevice::AbstractDevice(QWidget *parent)
    : QWidget(parent)
{
}

AbstractDevice::~AbstractDevice()
{
    // qDeleteAll frees the slaves but leaves their pointers in the list, so the list is cleared as
    // well.
    qDeleteAll(m_slaves);
    m_slaves.clear();
    deleteComService();
}

QList<QWidget *> &AbstractDevice::tabs()
{
    return m_tabs;
}

QWidget *AbstractDevice::headerWidget()
{
    return nullptr;
}

QWidget *AbstractDevice::topWidget()
{
    return nullptr;
}

QWidget *AbstractDevice::bottomWidget()
{
    return nullptr;
}

QWidget *AbstractDevice::statusBarWidget()
{
    return nullptr;
}

void AbstractDevice::createMenus(QMenuBar *menuBar)
{
    QMenu *fileMenu = menuBar->addMenu(QStringLiteral("&File"));
    QAction *exitAction = new QAction(QStringLiteral("Exit"), this);
    connect(exitAction, &QAction::triggered, &QCoreApplication::quit);
    fileMenu->addAction(exitAction);

    QMenu *helpMenu = menuBar->addMenu(QStringLiteral("&Help"));
    QAction *aboutAction = new QAction(tr("About"), this);
    connect(aboutAction, &QAction::triggered, this, &AbstractDevice::handleAbout);
    helpMenu->addAction(aboutAction);
}

void AbstractDevice::tabChanged(int)
{
}

void AbstractDevice::addSlave(I2CSlave *slave)
{
    m_slaves.append(slave);
}

AbstractComService *AbstractDevice::comService()
{
    return m_comService;
}

void AbstractDevice::setComService(AbstractComService *service)
{
    // The old transport is gone before the new one is stored. A null service leaves no transport
    // and starts nothing.
    deleteComService();
    m_comService = service;
    if (m_comService)
        m_comService->startPolling();
}

I2CSlave *AbstractDevice::currentSlave()
{
    // With the default index 0, an empty list gives null and a single slave gives that slave.
    if (m_currentSlaveIndex < 0 || m_currentSlaveIndex >= m_slaves.size())
        return nullptr;
    return m_slaves.at(m_currentSlaveIndex);
}

// A fresh dialog each time; the poll timer keeps ticking in its modal loop.
void AbstractDevice::handleAbout()
{
    // The dialog has no parent and lives on the stack, so it is destroyed when exec returns.
    AboutWidget about(nullptr);
    about.exec();
}

// A transport is always stopped and waited for before it is deleted; the wait
// lasts at most one poll period.
void AbstractDevice::deleteComService()
{
    if (!m_comService)
        return;
    m_comService->stopPolling();
    m_comService->waitForStop(-1);
    delete m_comService;
    m_comService = nullptr;
}
