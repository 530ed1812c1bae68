#include "ui/controller/aboutwidget.h"
#include "ui/controller/appinfo.h"
#include "ui/devicemodel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

QString labelText(const QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

QAction *menuAction(const QMenuBar &menuBar, const QString &menu, const QString &action)
{
    for (QAction *menuAction : menuBar.actions()) {
        if (menuAction->text() != menu || !menuAction->menu())
            continue;
        for (QAction *entry : menuAction->menu()->actions()) {
            if (entry->text() == action)
                return entry;
        }
    }
    return nullptr;
}

} // namespace

// The application's fixed texts and the About dialog that shows them.
class TestAboutWidget : public QObject
{
    Q_OBJECT

private slots:
    void fixedTexts();
    void dialogTexts();
    void fixedSize();
    void aboutActionRunsModalDialogEndedByOk();
};

void TestAboutWidget::fixedTexts()
{
    QCOMPARE(APP_DEVICE_NAME, QStringLiteral("DMRX318"));
    QCOMPARE(APP_TITLE, QStringLiteral("DMRX318 Zelmar Evaluation"));
    QCOMPARE(APP_VERSION, QStringLiteral("1.0.0"));
    QCOMPARE(APP_DISCLAIMER,
             QStringLiteral("The program is provided AS IS for evaluation of the DMRX318 USB Type-C High "
                            "Voltage Protection Switch with Moisture Detection."));
    // The build line's pieces describe this build, not a fixed one.
    QCOMPARE(APP_QT_VERSION, QStringLiteral(QT_VERSION_STR));
#if defined(__clang__)
    QCOMPARE(APP_COMPILER, QStringLiteral("Clang"));
#elif defined(__GNUC__) && !defined(__MINGW32__)
    QCOMPARE(APP_COMPILER, QStringLiteral("GCC"));
#endif
#ifdef Q_OS_LINUX
    QCOMPARE(APP_PLATFORM, QStringLiteral("Linux"));
#endif
}

void TestAboutWidget::dialogTexts()
{
    AboutWidget about(nullptr);
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.objectName(), QStringLiteral("FormAboutWidget"));
    QCOMPARE(labelText(&about, "labelTitle"), QStringLiteral("DMRX318 Zelmar Evaluation 1.0.0"));
    QCOMPARE(labelText(&about, "labelCompilerInfo"),
             QStringLiteral("Base on Qt ") + QT_VERSION_STR + " (" + APP_COMPILER + " " + APP_PLATFORM + " Build)");
    QCOMPARE(labelText(&about, "labelEvaluationInfo"), APP_DISCLAIMER);
    QVERIFY(about.findChild<QLabel *>(QStringLiteral("labelEvaluationInfo"))->wordWrap());
    QCOMPARE(about.findChild<QPushButton *>(QStringLiteral("btnExit"))->text(), QStringLiteral("Ok"));

    const QLabel *image = about.findChild<QLabel *>(QStringLiteral("labelImage"));
    QCOMPARE(image->pixmap(Qt::ReturnByValue).size(), QSize(150, 150));
}

void TestAboutWidget::fixedSize()
{
    AboutWidget about(nullptr);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.size(), QSize(430, 181));
    QCOMPARE(about.minimumSize(), QSize(430, 181));
    QCOMPARE(about.maximumSize(), QSize(430, 181));
    about.resize(800, 400);
    QCOMPARE(about.size(), QSize(430, 181));

    // Where "Consolas" is missing its stand-in may be wider: the title then
    // wraps inside the fixed dialog rather than losing the end of the version.
    const QLabel *title = about.findChild<QLabel *>(QStringLiteral("labelTitle"));
    const QRect room = title->contentsRect();
    const QRect needed = title->fontMetrics().boundingRect(room, Qt::TextWordWrap, title->text());
    QVERIFY(needed.width() <= room.width() && needed.height() <= room.height());
}

// "About" in the device's Help menu opens a fresh modal dialog each time, with
// the same texts; its Ok button ends the modal loop.
void TestAboutWidget::aboutActionRunsModalDialogEndedByOk()
{
    QWidget window;
    auto *device = new DeviceModel(&window);
    QMenuBar menuBar;
    device->createMenus(&menuBar);
    QAction *about = menuAction(menuBar, QStringLiteral("&Help"), QStringLiteral("About"));
    QVERIFY(about);

    for (int round = 0; round < 2; ++round) {
        QString title;
        bool wasModal = false;
        bool clicked = false;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<AboutWidget *>(QApplication::activeModalWidget()));
            QWidget *dialog = QApplication::activeModalWidget();
            wasModal = dialog->isModal();
            title = labelText(dialog, "labelTitle");
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnExit")), Qt::LeftButton);
            clicked = true;
        });
        about->trigger(); // returns when the dialog's modal loop has ended
        QVERIFY(clicked);
        QVERIFY(wasModal);
        QCOMPARE(title, QStringLiteral("DMRX318 Zelmar Evaluation 1.0.0"));
        QVERIFY(!QApplication::activeModalWidget());
        // Destroyed when the modal loop returned.
        for (QWidget *topLevel : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<AboutWidget *>(topLevel));
    }
    // The poll timer started by the menus was not stopped by the dialog.
    QVERIFY(device->pollTimer()->isActive());
}

QTEST_MAIN(TestAboutWidget)
#include "tst_aboutwidget.moc"
