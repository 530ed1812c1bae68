#pragma once

#include "device/transport/abstractcomservice.h"
#include "ui/updateablewidgetinteface.h"
#include "ui_dmrx318statuswidget.h"

#include <QWidget>

// The strip above the pages: the chip's product identifier, status,
// moisture-status and interrupt bits, with the read, clear and scan actions.
class Dmrx318StatusWidget : public QWidget, public UpdateableWidgetInteface
{
    Q_OBJECT

public:
    // Connects to the transport that deviceModelInstance already holds.
    explicit Dmrx318StatusWidget(QWidget *parent);
    ~Dmrx318StatusWidget() override;

    // The poll-timer hook: Read Status, and Clear Interrupts while the chip
    // does not answer.
    void updateWidget() override;
    void readStatus();
    void clearInterrupts();
    // Makes the first of the candidate addresses that answers the slave's address.
    void scanI2C();
    // Asks the board for the chip's INT_N level.
    void readIntPin();

public slots:
    void handleRegAddrChanged(QString text);
    void callBtnScanI2CClicked(AbstractComService::STATUS status);

private:
    Ui_Dmrx318StatusWidget m_ui;
};
