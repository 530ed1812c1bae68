#pragma once

#include "ui/registertablemodel.h"

#include "ui_registermapwidget.h"

#include <QList>
#include <QString>
#include <QWidget>

class I2CRegister;

// The visible part of the "Register Map" page: the register table, the address
// box, the poll switches and the read and write buttons. It does no device
// work; it turns the user's actions into signals.
class RegisterMapWidget : public QWidget
{
    Q_OBJECT

public:
    RegisterMapWidget(QList<I2CRegister *> *registers, QWidget *parent);
    ~RegisterMapWidget() override;

    // Adds the text as an item when the box lacks it and shows it in the edit
    // field; only an item that becomes current announces an address.
    void setCurrentAddress(const QString &text);
    // Sets the model's cell spans on the table view, once.
    void applySpans(RegisterTableModel *model);

signals:
    void regUserWrite(QString regName);
    void regUserRead(QString regName);
    void regUserReadAll();
    void regUserWriteAll();
    void pollRegister(bool enabled);
    void pollDevice(bool enabled);
    void regAddrChanged(int addr);

public slots:
    void setRegPoll(bool enabled);
    void setDevicePoll(bool enabled);
    void cbDevPollEnabled(bool enabled);
    void cbRegPollEnabled(bool enabled);

private slots:
    void handleBtnReadAllRegister();
    void handleBtnWriteAllRegister();
    void handleBtnReadRegister();
    void handleBtnWriteRegister();
    void handleCbPollRegister();
    void handleCbPollDevice();
    void handleCbRegAddr(QString text);

private:
    // The registers of the selected rows, each once.
    QList<I2CRegister *> selectedRegisters() const;

    Ui_RegisterMapForm m_ui;
    RegisterTableModel m_model;
};
