#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

class I2CField;

// One named 8-bit register: owns its fields and recomposes its value from them.
class I2CRegister : public QObject
{
    Q_OBJECT

public:
    I2CRegister();
    ~I2CRegister() override;

    // Look-ups compare names with case; the first match in list order wins.
    I2CField *fieldByName(const QString &name) const;
    // 255 for a missing or unreadable field.
    quint16 fieldValue(const QString &name) const;
    I2CField *fieldAtBit(int bit) const;
    bool fieldReadableAtBit(quint16 bit) const;
    bool fieldWritableAtBit(quint16 bit) const;
    bool fieldFlagAtBit(quint16 bit) const;
    QString fieldNameAtBit(int bit) const;

    // Recomposes m_value silently.
    void updateValue();
    void setValue(quint16 value);
    void setFieldValue(const QString &name, quint16 value);
    QColor backgroundColor() const;
    // Takes ownership.
    void addField(I2CField *field);
    void addFields(const QList<I2CField *> &fields);

    QString m_name = QStringLiteral("Undefined");
    QString m_description = QStringLiteral("Undefined");
    quint16 m_address = 0;
    quint16 m_value = 0;
    quint16 m_width = 8;
    bool m_writable = true;
    // Edited by the user and not yet read back from the device.
    bool m_modified = false;
    QList<I2CField *> m_fields;

signals:
    void regValueChanged(QString name);
};
