#pragma once

#include "device/transport/abstractcomservice.h"

#include <QStringList>

// Records both status signals of a transport, in the order they arrive on the
// test thread, as "probe <status> <text>" and "device <status> <text>".
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    explicit SignalRecorder(AbstractComService *service);

    QStringList events;

private slots:
    void recordProbe(AbstractComService::STATUS status, const QString &msg);
    void recordDevice(AbstractComService::STATUS status, const QString &msg);
};
