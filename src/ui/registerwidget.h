#pragma once

#include "device/transport/abstractcomservice.h"
#include "ui/registermapwidget.h"
#include "ui/updateablewidgetinteface.h"

#include "ui_registerwidget.h"

#include <QList>
#include <QString>
#include <QWidget>

class I2CRegister;

// The "Register Map" page: reads and writes the chip's registers behind the
// register map widget and tells the status bar whether the chip answers.
class RegisterWidget : public QWidget, public UpdateableWidgetInteface
{
    Q_OBJECT

public:
    RegisterWidget(QList<I2CRegister *> *registers, QWidget *parent);
    ~RegisterWidget() override;

    // Shows the slave's address, then reads all registers and checks the
    // device as the two poll switches say.
    void updateWidget() override;

    bool readFromDevice(const QString &regName);
    // Writes the register's byte, then reads it back whatever the write gave.
    bool writeToDevice(const QString &regName);
    // "v<major>.<minor>.<patch>", or empty when the board cannot be asked.
    QString boardFirmwareVersion();

signals:
    void deviceStatus(AbstractComService::STATUS status, QString msg);

public slots:
    void handleRegUserWrite(QString regName);
    void handleRegUserRead(QString regName);
    void handleRegUserReadAll();
    void handleRegUserWriteAll();
    void handleDevicePoll(bool enable);
    void handleRegisterPoll(bool enable);
    void verifyRegister();
    void handleRegAddrChanged(int addr);

private:
    enum class ReadResult { Read, Failed, LockBusy };

    // readFromDevice's steps, telling a busy lock from a failed read.
    ReadResult readRegister(const QString &regName);

    RegisterMapWidget m_registerMapWidget;
    // The registers that the bulk actions walk; not owned.
    QList<I2CRegister *> *m_registers = nullptr;
    Ui_RegisterWidgetForm m_ui;
    bool m_registerPoll = false;
    bool m_devicePoll = false;
};
