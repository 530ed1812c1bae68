#include "app/mainwindow.h"

#include "ui/controller/abstractdevice.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    ui.setupUi(this);
}

void MainWindow::setDevice(AbstractDevice *device)
{
    if (replaceFrame(ui.headerFrame, device->headerWidget()))
        ui.headerFrame = nullptr;
    if (replaceFrame(ui.topFrame, device->topWidget()))
        ui.topFrame = nullptr;
    else
        ui.topFrame->hide();
    if (replaceFrame(ui.bottomFrame, device->bottomWidget()))
        ui.bottomFrame = nullptr;
    else
        ui.bottomFrame->hide();

    if (QWidget *statusWidget = device->statusBarWidget())
        ui.statusBar->addWidget(statusWidget, 0);

    device->createMenus(ui.menuBar);
    // Above the device widget, which sits at the window's top-left corner.
    ui.menuBar->raise();

    insertTabs(device->tabs());

    m_device = device;
    update();
    // Only now: the first inserted tab became current without the device hearing of it.
    connect(ui.tabWidget, &QTabWidget::currentChanged, this, &MainWindow::handleTabChanged);
}

void MainWindow::insertTabs(QList<QWidget *> &pages)
{
    if (pages.isEmpty())
        return;
    for (int i = 0; i < pages.size(); ++i)
        ui.tabWidget->insertTab(i, pages.at(i), pages.at(i)->objectName());
    ui.tabWidget->raise();
}

void MainWindow::handleTabChanged(int index)
{
    m_device->tabChanged(index);
}

// A frame that a widget replaces is deleted: left in the central widget it
// would still be shown, outside every layout, over the widgets that took its
// place.
bool MainWindow::replaceFrame(QFrame *frame, QWidget *widget)
{
    if (!widget)
        return false;
    delete ui.verticalLayout->replaceWidget(frame, widget, Qt::FindChildrenRecursively);
    delete frame;
    return true;
}
