/*
 * Appends one line per status signal to events, with the status as its integer. The queued
 * connections deliver each signal to the recorder's thread, so a line appears only once that
 * thread processes events, even when the poll thread emits.
 */
#include "signalrecorder.h"

SignalRecorder::SignalRecorder(AbstractComService *service)
{
    connect(service, &AbstractComService::probeStatus, this, &SignalRecorder::recordProbe,
            Qt::QueuedConnection);
    connect(service, &AbstractComService::deviceStatus, this, &SignalRecorder::recordDevice,
            Qt::QueuedConnection);
}

void SignalRecorder::recordProbe(AbstractComService::STATUS status, const QString &msg)
{
    events << QStringLiteral("probe %1 %2").arg(int(status)).arg(msg);
}

void SignalRecorder::recordDevice(AbstractComService::STATUS status, const QString &msg)
{
    events << QStringLiteral("device %1 %2").arg(int(status)).arg(msg);
}
