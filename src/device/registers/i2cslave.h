#pragma once

#include <QList>
#include <QObject>
#include <QString>

class I2CRegister;

// One chip on the I2C bus: its address, its registers and how to recognise it.
class I2CSlave : public QObject
{
    Q_OBJECT

public:
    I2CSlave();
    ~I2CSlave() override;

    // Null when none was set or the name given to setIdentification matched nothing.
    virtual I2CRegister *identificationRegister(quint16 &expected);
    // Look-ups compare with case; the first match in list order wins.
    I2CRegister *registerByName(const QString &name) const;
    I2CRegister *registerByAddress(quint16 address) const;
    void setIdentification(const QString &registerName, quint16 expected);
    void setIdentification(quint16 address, quint16 expected);
    // Takes ownership.
    void addRegister(I2CRegister *reg);

    QList<I2CRegister *> m_registers;
    // 7-bit address used in every transfer.
    quint16 m_address = 0;
    I2CRegister *m_idRegister = nullptr;
    quint16 m_idValue = 0;
};
