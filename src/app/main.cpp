#include "device/transport/hidservice.h"
#include "device/transport/hostcomservice.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

// A minimal window until the evaluation pages land: it shows the board's
// connection state as the transport reports it.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("DMRX318 Zelmar Evaluation"));
    auto *connection = new QLabel(QStringLiteral("Disconnected"), &window);
    connection->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(connection);
    auto *health = new QLabel(&window);
    window.statusBar()->addWidget(health);

    auto *service = new HostComService(new HIDService(DMRX318_BOARD_PID, DMRX318_BOARD_VID));
    QObject::connect(service, &AbstractComService::probeStatus, connection,
                     [connection](AbstractComService::STATUS, const QString &msg) { connection->setText(msg); });
    QObject::connect(service, &AbstractComService::deviceStatus, health,
                     [health](AbstractComService::STATUS, const QString &msg) { health->setText(msg); });
    service->startPolling();

    window.resize(480, 200);
    window.show();
    const int result = app.exec();

    service->stopPolling();
    service->waitForStop(-1);
    delete service;
    return result;
}
