#pragma once

#include <QAbstractTableModel>
#include <QList>

class I2CField;
class I2CRegister;

// Shows a slave's registers as a table of two rows each: address, name,
// hexadecimal value and field names, then the fields' values in binary.
class RegisterTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RegisterTableModel(QObject *parent);

    // Not owned and not copied; set once, before the model reaches a view.
    void setRegisters(QList<I2CRegister *> *registers);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QSize span(const QModelIndex &index) const override;

    // Null when the index lies outside the list.
    I2CRegister *registerAt(int index) const;

private slots:
    void regvRowViewUpdate(QString regName);

private:
    // Null for a cell outside the table.
    I2CRegister *registerOfCell(const QModelIndex &index) const;
    // The field under a bit column; null for the first three columns.
    I2CField *fieldOfCell(const QModelIndex &index) const;
    QVariant cellText(const QModelIndex &index, const I2CRegister *reg, const I2CField *field) const;
    QVariant cellBackground(const QModelIndex &index, const I2CRegister *reg, const I2CField *field) const;
    bool setFieldText(const QModelIndex &index, I2CRegister *reg, const QString &text);
    bool setValueText(const QModelIndex &index, I2CRegister *reg, const QString &text);

    int m_registerCount = 0;
    int m_columnCount = 0;
    QList<I2CRegister *> *m_registers = nullptr;
};
