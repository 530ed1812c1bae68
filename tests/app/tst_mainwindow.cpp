/*
 * Checks how the main window builds itself from a device and how the application behaves once
 * main's pieces are joined. RecordingDevice is a fake device that logs each factory call, and each
 * widget it makes is a label whose object name is its factory's name. With it, the tests see the
 * order of setDevice's requests and where each widget lands in the layout. AppFixture supplies the
 * real model, slave and service for the title, size, menus, poll timer, status bar and the global
 * deviceModelInstance. DeviceModelWithCountingPage adds a page that records board reports, which
 * shows that a poll tick refreshes the pages before the status panel.
 */
#include "app/mainwindow.h"
#include "appfixture.h"
#include "device/registers/dmrx318slave.h"
#include "device/transport/hostcomservice.h"
#include "devicefixture.h"
#include "fasthidservice.h"
#include "simboard.h"
#include "ui/controller/abstractdevice.h"
#include "ui/deviceinfowidget.h"
#include "ui/devicemodel.h"
#include "ui/devicestatuswidget.h"
#include "ui/updateablewidgetinteface.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A device that records what the window asks of it and hands out plain
// labels and three named pages.
class RecordingDevice : public AbstractDevice
{
public:
    // With withTop false, topWidget returns null, so the window must keep its own topFrame,
    // hidden, in that slot.
    explicit RecordingDevice(QWidget *parent, bool withTop = true)
        : AbstractDevice(parent)
        , m_withTop(withTop)
    {
    }

    // Each call appends three new pages, so a second call grows m_tabs to six. Index 1 still names
    // the window's tab because the first three stay in front.
    QList<QWidget *> &tabs() override
    {
        calls << QStringLiteral("tabs");
        for (const char *name : {"&General USB", "Register Map", "Script"}) {
            auto *page = new QWidget(this);
            page->setObjectName(QString::fromLatin1(name));
            m_tabs.append(page);
        }
        return m_tabs;
    }
    // made and none both log the factory's name, so the call list records requests whether or not
    // a widget came back.
    QWidget *headerWidget() override { return made(QStringLiteral("header")); }
    QWidget *topWidget() override { return m_withTop ? made(QStringLiteral("top")) : none(QStringLiteral("top")); }
    QWidget *bottomWidget() override { return none(QStringLiteral("bottom")); }
    QWidget *statusBarWidget() override { return made(QStringLiteral("statusBar")); }
    // Only "&Device" is added, so the window's menu bar lists exactly that one title.
    void createMenus(QMenuBar *menuBar) override
    {
        calls << QStringLiteral("createMenus");
        menuBar->addMenu(QStringLiteral("&Device"));
    }
    // The indices are kept so a test can tell that the initial fill reported no tab change.
    void tabChanged(int index) override { changedTabs << index; }

    QStringList calls;
    QList<int> changedTabs;

private:
    QWidget *made(const QString &name)
    {
        calls << name;
        auto *widget = new QLabel(name, this);
        widget->setObjectName(name);
        return widget;
    }
    QWidget *none(const QString &name)
    {
        calls << name;
        return nullptr;
    }

    const bool m_withTop;
};

// A page that notes how many reports the board had seen when its hook ran.
class ReportCountingPage : public QWidget, public UpdateableWidgetInteface
{
public:
    using QWidget::QWidget;
    // Stores how many reports the simulated board had received when the hook ran. Compared against
    // the tick's reports, that count shows the hook's place in the refresh order.
    void updateWidget() override { reportsSeen << SimBoard::instance().writtenReports().size(); }

    QList<int> reportsSeen;
};

// The application's device model with one more page after its own three.
class DeviceModelWithCountingPage : public DeviceModel
{
public:
    using DeviceModel::DeviceModel;

    // The base builds the model's own pages first, and the counting page is appended after them.
    // countingPage is overwritten on every call.
    QList<QWidget *> &tabs() override
    {
        DeviceModel::tabs();
        countingPage = new ReportCountingPage(this);
        m_tabs.append(countingPage);
        return m_tabs;
    }

    ReportCountingPage *countingPage = nullptr;
};

// Titles are compared with their mnemonic ampersands, as in "&File". The first matching entry of
// any menu with that title is returned, or null when there is none.
QAction *menuEntry(const QMenuBar *menuBar, const QString &menu, const QString &entry)
{
    for (QAction *menuAction : menuBar->actions()) {
        if (menuAction->text() != menu || !menuAction->menu())
            continue;
        for (QAction *action : menuAction->menu()->actions()) {
            if (action->text() == entry)
                return action;
        }
    }
    return nullptr;
}

// Titles keep their ampersands, so callers compare against "&Help" and not "Help".
QStringList menuTitles(const QMenuBar *menuBar)
{
    QStringList titles;
    for (QAction *menuAction : menuBar->actions())
        titles << menuAction->text();
    return titles;
}

} // namespace

// The main window, filled from a device: its frames, tabs, menus, status bar,
// title and size, with the application built as main builds it.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void asksEachFactoryOnceInOrder();
    void widgetsTakeTheFramesPlaces_data();
    void widgetsTakeTheFramesPlaces();
    void tabsInOrderFirstCurrentWithoutChange();
    void applicationWindow();
    void applicationMenus();
    void deviceModelInstanceGoesWithItsModel();
    void autoPollDrivesTheTimer();
    void tickRefreshesThePagesBeforeThePanel();
    void statusBarStartsDisconnectedUncoloured();
    void exitEndsTheEventLoop();
};

void TestMainWindow::asksEachFactoryOnceInOrder()
{
    MainWindow window(nullptr);
    // This is the form's size before any device has filled it.
    QCOMPARE(window.size(), QSize(666, 638));
    auto *device = new RecordingDevice(&window);
    window.setDevice(device);
    // The header, top, bottom and status bar widgets are asked for first, then the menus, and the
    // tabs come last.
    QCOMPARE(device->calls, (QStringList{"header", "top", "bottom", "statusBar", "createMenus", "tabs"}));
}

void TestMainWindow::widgetsTakeTheFramesPlaces_data()
{
    QTest::addColumn<bool>("withTop");
    QTest::newRow("header and top widget") << true;
    QTest::newRow("header only: top frame hidden") << false;
}

void TestMainWindow::widgetsTakeTheFramesPlaces()
{
    QFETCH(bool, withTop);
    MainWindow window(nullptr);
    auto *device = new RecordingDevice(&window, withTop);
    window.setDevice(device);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *layout = window.findChild<QVBoxLayout *>(QStringLiteral("verticalLayout"));
    QVERIFY(layout);
    // The four slots are the header, the top, the pages' frame and the bottom, in that order.
    QCOMPARE(layout->count(), 4);
    QWidget *central = window.centralWidget();

    QWidget *header = layout->itemAt(0)->widget();
    QCOMPARE(header->objectName(), QStringLiteral("header"));
    QCOMPARE(header->parentWidget(), central);
    // The header frame is gone once the header replaces it, while the top and bottom frames remain
    // hidden wherever their factory gave null.
    QVERIFY(!window.findChild<QFrame *>(QStringLiteral("headerFrame")));

    QWidget *top = layout->itemAt(1)->widget();
    if (withTop) {
        QCOMPARE(top->objectName(), QStringLiteral("top"));
        QCOMPARE(top->parentWidget(), central);
        QVERIFY(top->isVisible());
    } else {
        // Here the slot still holds the form's own frame, not a device widget.
        QCOMPARE(top->objectName(), QStringLiteral("topFrame"));
        QVERIFY(top->isHidden());
    }
    QCOMPARE(layout->itemAt(2)->widget()->objectName(), QStringLiteral("frmTabs"));
    QWidget *bottom = layout->itemAt(3)->widget();
    QCOMPARE(bottom->objectName(), QStringLiteral("bottomFrame"));
    QVERIFY(bottom->isHidden());

    // The pages' frame holds the only stretch, so it takes the extra height.
    for (int i = 0; i < layout->count(); ++i)
        QCOMPARE(layout->stretch(i), i == 2 ? 4 : 0);
    QWidget *pages = layout->itemAt(2)->widget();
    QVERIFY(pages->height() > header->height());

    QLabel *status = window.statusBar()->findChild<QLabel *>(QStringLiteral("statusBar"));
    QVERIFY(status);
    QVERIFY(status->isVisible());
    QCOMPARE(menuTitles(window.menuBar()), QStringList{"&Device"});
    // The menu bar lies above the device widget in the window's top-left corner.
    const QObjectList children = window.children();
    QVERIFY(children.indexOf(window.menuBar()) > children.indexOf(device));
}

void TestMainWindow::tabsInOrderFirstCurrentWithoutChange()
{
    MainWindow window(nullptr);
    auto *device = new RecordingDevice(&window);
    window.setDevice(device);
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("&General USB"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Register Map"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Script"));
    QCOMPARE(tabs->currentIndex(), 0);
    // This second tabs() call appends three more pages, as noted at the class, but index 1 is
    // unchanged.
    QCOMPARE(tabs->widget(1), device->tabs().at(1));
    // Making tab 0 current while the window filled itself emitted no change.
    QVERIFY(device->changedTabs.isEmpty());

    tabs->setCurrentIndex(2);
    // Each later switch is forwarded once with its index.
    QCOMPARE(device->changedTabs, QList<int>{2});
    tabs->setCurrentIndex(0);
    QCOMPARE(device->changedTabs, (QList<int>{2, 0}));
}

void TestMainWindow::applicationWindow()
{
    AppFixture app(AppFixture::Detached);
    QVERIFY(QTest::qWaitForWindowExposed(&app.window));
    // The form's size, grown only where the pages' fixed-width controls need more.
    QCOMPARE(app.window.size(), QSize(666, 638).expandedTo(app.window.minimumSizeHint()));
    QCOMPARE(app.window.windowTitle(), QStringLiteral("DMRX318 Zelmar Evaluation"));

    auto *layout = app.child<QVBoxLayout>("verticalLayout");
    // The header must be the model's DeviceInfoWidget, not a plain widget.
    auto *header = qobject_cast<DeviceInfoWidget *>(layout->itemAt(0)->widget());
    QVERIFY(header);
    QCOMPARE(header->findChild<QLabel *>(QStringLiteral("labelDeviceName"))->text(), QStringLiteral("DMRX318"));
    QCOMPARE(header->findChild<QLabel *>(QStringLiteral("labelDeviceDescription"))->text(),
             QStringLiteral("USB Type-C High Voltage Protection Switch with Moisture Detection"));
    QCOMPARE(layout->itemAt(3)->widget()->objectName(), QStringLiteral("bottomFrame"));
    QVERIFY(layout->itemAt(3)->widget()->isHidden());
    for (int i = 0; i < layout->count(); ++i)
        QCOMPARE(layout->stretch(i), i == 2 ? 4 : 0);
    // The status bar must hold the model's status panel widget.
    QVERIFY(app.window.statusBar()->findChild<DeviceStatusWidget *>());

    // The device model is the one global device, a child of the window.
    QCOMPARE(deviceModelInstance, app.model);
    QCOMPARE(app.model->parent(), &app.window);
    QCOMPARE(app.model->currentSlave(), app.slave);
    QCOMPARE(app.model->comService(), app.service);
}

void TestMainWindow::deviceModelInstanceGoesWithItsModel()
{
    {
        AppFixture app(AppFixture::Detached);
        // The fixture's model is the global instance for as long as the fixture lives.
        QCOMPARE(deviceModelInstance, app.model);
    }
    // Destroying the fixture's window also destroys its model, and the global returns to null.
    QCOMPARE(deviceModelInstance, nullptr);

    auto *older = new DeviceModel(nullptr);
    auto *newer = new DeviceModel(nullptr);
    // The global follows the most recently constructed model.
    QCOMPARE(deviceModelInstance, newer);
    delete older;
    // Deleting a model that is not current leaves the global alone.
    QCOMPARE(deviceModelInstance, newer);
    delete newer;
    // Deleting the current model clears the global, even though an older model once existed.
    QCOMPARE(deviceModelInstance, nullptr);
}

void TestMainWindow::applicationMenus()
{
    AppFixture app(AppFixture::Detached);
    const QMenuBar *menuBar = app.window.menuBar();
    QCOMPARE(menuTitles(menuBar), (QStringList{"&File", "&Preferences", "&Help"}));
    QVERIFY(menuEntry(menuBar, "&File", "Exit"));
    QVERIFY(menuEntry(menuBar, "&Help", "About"));
    QAction *autoPoll = menuEntry(menuBar, "&Preferences", "Auto Poll");
    QVERIFY(autoPoll);
    QVERIFY(autoPoll->isCheckable());
    // Auto Poll starts checked, so the poll timer runs from the start.
    QVERIFY(autoPoll->isChecked());
    QCOMPARE(autoPoll, app.model->autoPollAction());
}

void TestMainWindow::autoPollDrivesTheTimer()
{
    AppFixture app(AppFixture::Detached);
    QTimer *timer = app.model->pollTimer();
    QVERIFY(timer->isActive());
    // The timer ticks once per second.
    QCOMPARE(timer->interval(), 1000);

    app.model->autoPollAction()->setChecked(false);
    QVERIFY(!timer->isActive());
    app.model->autoPollAction()->setChecked(true);
    QVERIFY(timer->isActive());
    // Turning Auto Poll back on restarts the timer with the same one-second interval.
    QCOMPARE(timer->interval(), 1000);
}

// With the register page's device check off the pages make no exchange, so
// every report of a tick is the chip status panel's: a page hook that ran
// after the panel's would see them.
void TestMainWindow::tickRefreshesThePagesBeforeThePanel()
{
    SimBoard &sim = SimBoard::instance();
    // The board simulator starts from a clean state and carries the identifiers the transport
    // looks for, so the board opens.
    sim.reset();
    sim.setIdentifiers(FastHIDService::VendorId, FastHIDService::ProductId);

    MainWindow window(nullptr);
    auto *model = new DeviceModelWithCountingPage(&window);
    // 0x50 matches the address the register page shows by default.
    model->addSlave(new Dmrx318Slave(0x50));
    auto *service = new HostComService(new FastHIDService);
    model->setComService(service);
    window.setDevice(model);
    window.show();
    QVERIFY(waitForBoardOpen(service));
    auto *devicePoll = window.findChild<QCheckBox *>(QStringLiteral("cbPollDevice"));
    QVERIFY(devicePoll);
    // With this box off, the register page makes no exchange on a tick, so every report comes from
    // the status panel.
    devicePoll->setChecked(false);

    // The spy counts timer ticks so the test can wait on them.
    QSignalSpy ticks(model->pollTimer(), &QTimer::timeout);
    // The first tick lets the scan that follows the board's opening finish.
    QVERIFY(ticks.wait(3000));
    // The log and the counts are cleared between the two ticks, so only the second tick's reports
    // and hook calls are measured.
    sim.clearLog();
    model->countingPage->reportsSeen.clear();
    QVERIFY(ticks.wait(3000));

    // The hook ran once and saw no reports, yet the tick did write some, so the panel exchanged
    // after the pages.
    QCOMPARE(model->countingPage->reportsSeen, QList<int>{0});
    QVERIFY(!sim.writtenReports().isEmpty());
}

void TestMainWindow::statusBarStartsDisconnectedUncoloured()
{
    AppFixture app(AppFixture::Detached);
    auto *probe = app.child<QLabel>("labelProbeConnectionStatus");
    auto *device = app.child<QLabel>("labelDeviceConnectionStatus");
    QCOMPARE(probe->text(), QStringLiteral("Disconnected"));
    QCOMPARE(device->text(), QString());
    QCOMPARE(probe->styleSheet(), QString());
    QCOMPARE(device->styleSheet(), QString());
}

void TestMainWindow::exitEndsTheEventLoop()
{
    AppFixture app(AppFixture::Detached);
    QAction *exit = menuEntry(app.window.menuBar(), "&File", "Exit");
    QVERIFY(exit);
    bool triggered = false;
    // The zero-delay shot fires only once exec() is running, so Exit is triggered from inside the
    // event loop.
    QTimer::singleShot(0, this, [&] {
        triggered = true;
        exit->trigger();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Exit code 1 lets a loop that never ends fail the comparison instead of hanging the test.
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    // exec() returns the exit code, which is 0 only when Exit ended the loop.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(triggered);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
