#pragma once

#include <QList>
#include <QWidget>

class AbstractComService;
class I2CSlave;
class QMenuBar;

// The device controller's base: owns the transport and the chips on the bus,
// and hands the main window its pages, menus and frame widgets.
class AbstractDevice : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractDevice(QWidget *parent);
    ~AbstractDevice() override;

    virtual QList<QWidget *> &tabs();
    virtual QWidget *headerWidget();
    virtual QWidget *topWidget();
    virtual QWidget *bottomWidget();
    virtual QWidget *statusBarWidget();
    virtual void createMenus(QMenuBar *menuBar);
    virtual void tabChanged(int index);
    // Takes ownership.
    virtual void addSlave(I2CSlave *slave);
    virtual AbstractComService *comService();
    // Stops, waits for and deletes the previous transport, then starts the new one.
    virtual void setComService(AbstractComService *service);

    // Null when the index lies outside the slave list.
    I2CSlave *currentSlave();

protected slots:
    void handleAbout();

protected:
    void deleteComService();

    AbstractComService *m_comService = nullptr;
    QList<I2CSlave *> m_slaves;
    // Owned through Qt parentage, not through the list.
    QList<QWidget *> m_tabs;
    int m_currentSlaveIndex = 0;
};

// The one device model, set by its constructor and cleared by its destructor.
// Pages and the script executor reach the transport and the current chip
// through it, afresh for every action.
extern AbstractDevice *deviceModelInstance;
