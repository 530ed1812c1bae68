#pragma once

#include "ui/updateablewidgetinteface.h"
#include "ui_generalwidget.h"

#include <QWidget>

class I2CRegister;

// The "&General USB" page: the chip's seven configuration registers as check
// boxes and value lists, read and written on demand.
class GeneralWidget : public QWidget, public UpdateableWidgetInteface
{
    Q_OBJECT

public:
    explicit GeneralWidget(QWidget *parent);

    // The page is never refreshed by the poll timer.
    void updateWidget() override;

private slots:
    void handleBtnReadControlClicked();
    void handleBtnWriteConfigClicked();
    void handleBtnDeviceResetClicked();
    void handleBtnMosResetClicked();

private:
    void readConfig();
    void writeReset(quint8 value);
    void showRegister(const I2CRegister &reg);
    quint8 composeRegister(const QString &registerName) const;

    Ui_FormGeneralWidget m_ui;
};
