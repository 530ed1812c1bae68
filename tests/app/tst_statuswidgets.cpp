/*
 * Checks the two status widgets through their child labels, which are found by object name. The
 * tests cover a fresh status widget, the colour that each pair of connection statuses leaves on
 * the probe or device label, how turning the colour mode off leaves colours as they were, and the
 * header's placeholder texts and logo. Each test builds its own widget with no parent, so no state
 * passes from one test to the next.
 */
#include "ui/deviceinfowidget.h"
#include "ui/devicestatuswidget.h"

#include <QLabel>
#include <QTest>

namespace {

// These are the exact style sheets the status labels must carry. The comparisons are string-equal,
// so spacing and case matter too.
const QString Green = QStringLiteral("background: #e6ffcc");
const QString Red = QStringLiteral("background: #ffb3b3");

// findChild searches all descendants by object name, not only direct children.
QLabel *label(const QWidget &widget, const char *name)
{
    return widget.findChild<QLabel *>(QString::fromLatin1(name));
}

} // namespace

// The status bar's connection texts and colours, and the header's texts.
class TestStatusWidgets : public QObject
{
    Q_OBJECT

private slots:
    void freshStatusWidget();
    void colours_data();
    void colours();
    void colourModeOffKeepsTheEarlierColour();
    void headerPlaceholdersUntilNamesSet();
};

void TestStatusWidgets::freshStatusWidget()
{
    DeviceStatusWidget widget(nullptr);
    // Only the probe label starts with a text. Both start with no style sheet, and the colour rows
    // rely on this for the label they leave untouched.
    QCOMPARE(widget.objectName(), QStringLiteral("FormWidgetStatus"));
    QCOMPARE(label(widget, "labelProbeConnectionStatus")->text(), QStringLiteral("Disconnected"));
    QCOMPARE(label(widget, "labelDeviceConnectionStatus")->text(), QString());
    QCOMPARE(label(widget, "labelProbeConnectionStatus")->styleSheet(), QString());
    QCOMPARE(label(widget, "labelDeviceConnectionStatus")->styleSheet(), QString());
}

// Each row sends two statuses to one label and checks the text and the style
// sheet after the second.
void TestStatusWidgets::colours_data()
{
    QTest::addColumn<QByteArray>("labelName");
    QTest::addColumn<bool>("probe");
    QTest::addColumn<bool>("colourMode");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("styleSheet");

    // The rows expect status 0 to colour a label green and status 1 to colour it red. Statuses 2,
    // -1 and 7 leave the earlier colour, or no colour when nothing has coloured the label yet. The
    // same seven rows run once for each label.
    for (const bool probe : {true, false}) {
        const QByteArray name = probe ? "labelProbeConnectionStatus" : "labelDeviceConnectionStatus";
        const QByteArray side = probe ? "probe: " : "device: ";
        QTest::newRow(side + "connected then connected is green") << name << probe << true << 0 << 0 << Green;
        QTest::newRow(side + "connected then disconnected is red") << name << probe << true << 0 << 1 << Red;
        QTest::newRow(side + "disconnected then connected is green") << name << probe << true << 1 << 0 << Green;
        QTest::newRow(side + "unknown status keeps the green") << name << probe << true << 0 << 2 << Green;
        QTest::newRow(side + "negative status keeps the red") << name << probe << true << 1 << -1 << Red;
        QTest::newRow(side + "unknown status first stays uncoloured") << name << probe << true << 7 << 7 << QString();
        QTest::newRow(side + "colour mode off stays uncoloured") << name << probe << false << 0 << 1 << QString();
    }
}

void TestStatusWidgets::colours()
{
    QFETCH(QByteArray, labelName);
    QFETCH(bool, probe);
    QFETCH(bool, colourMode);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, styleSheet);

    DeviceStatusWidget widget(nullptr);
    widget.setColorMode(colourMode);
    // The row's plain int is cast to the enum, which lets rows pass values such as -1 and 7 that
    // name no status.
    const auto send = [&](int status, const QString &text) {
        if (probe)
            widget.setProbeStatus(AbstractComService::STATUS(status), text);
        else
            widget.setDeviceStatus(AbstractComService::STATUS(status), text);
    };
    // There are two sends so that a row can check what the second status does with the colour the
    // first one left. The text always follows the latest call.
    send(first, QStringLiteral("first"));
    send(second, QStringLiteral("second text"));

    QLabel *shown = label(widget, labelName.constData());
    QCOMPARE(shown->text(), QStringLiteral("second text"));
    QCOMPARE(shown->styleSheet(), styleSheet);
    // The other label keeps its start-up text and no colour.
    QLabel *other = label(widget, probe ? "labelDeviceConnectionStatus" : "labelProbeConnectionStatus");
    // The expected text is the probe label's "Disconnected" or the device label's empty text, as
    // freshStatusWidget sees them.
    QCOMPARE(other->text(), probe ? QString() : QStringLiteral("Disconnected"));
    QCOMPARE(other->styleSheet(), QString());
}

void TestStatusWidgets::colourModeOffKeepsTheEarlierColour()
{
    DeviceStatusWidget widget(nullptr);
    widget.setColorMode(true);
    widget.setProbeStatus(AbstractComService::CONNECTED, QStringLiteral("up"));
    widget.setDeviceStatus(AbstractComService::DISCONNECTED, QStringLiteral("down"));

    // Switching the mode repaints nothing; later statuses change the texts only.
    widget.setColorMode(false);
    // The label is still green straight after the switch, before any new status arrives.
    QCOMPARE(label(widget, "labelProbeConnectionStatus")->styleSheet(), Green);
    widget.setProbeStatus(AbstractComService::DISCONNECTED, QStringLiteral("Disconnected"));
    widget.setDeviceStatus(AbstractComService::CONNECTED, QStringLiteral("Device Connected 1.2.3"));
    QCOMPARE(label(widget, "labelProbeConnectionStatus")->text(), QStringLiteral("Disconnected"));
    // The probe is disconnected now, yet the green stays. Likewise the device label keeps its
    // earlier red while it reads connected.
    QCOMPARE(label(widget, "labelProbeConnectionStatus")->styleSheet(), Green);
    QCOMPARE(label(widget, "labelDeviceConnectionStatus")->text(), QStringLiteral("Device Connected 1.2.3"));
    QCOMPARE(label(widget, "labelDeviceConnectionStatus")->styleSheet(), Red);
}

void TestStatusWidgets::headerPlaceholdersUntilNamesSet()
{
    DeviceInfoWidget header(nullptr);
    QLabel *name = label(header, "labelDeviceName");
    QLabel *description = label(header, "labelDeviceDescription");
    // The placeholders are rich-text markup and are compared literally. setDeviceName then
    // replaces the markup with the plain string as given.
    QCOMPARE(name->text(), QStringLiteral("<html><head/><body><p>Device Name</p></body></html>"));
    QCOMPARE(description->text(), QStringLiteral("<html><head/><body><p>Device Description</p></body></html>"));

    header.setDeviceName(QStringLiteral("CHIP"));
    header.setDeviceDescription(QStringLiteral("A chip"));
    QCOMPARE(name->text(), QStringLiteral("CHIP"));
    QCOMPARE(description->text(), QStringLiteral("A chip"));

    // The logo is the compiled-in 160 x 80 picture.
    QLabel *logo = label(header, "labelLogo");
    // Qt::ReturnByValue picks the pixmap overload that returns a copy rather than a pointer.
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(160, 80));
}

QTEST_MAIN(TestStatusWidgets)
#include "tst_statuswidgets.moc"
