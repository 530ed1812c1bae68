/*
 * Presents a slave's registers to a table view, two rows per register and one column per bit after
 * the address, name and hexadecimal value columns, bits running from the highest at column 3 down
 * to bit 0 in the last column. The even row carries the field names and the odd row each field's
 * value in binary. Cells map back through registerOfCell (row / 2) and fieldOfCell (column to
 * bit), and span tells the view how the first three columns join both rows and how a field's bits
 * join into one cell. Edits reach the register through setData, and a register's regValueChanged
 * repaints both its rows.
 */
#include "ui/registertablemodel.h"

#include "device/registers/i2cfield.h"
#include "device/registers/i2cregister.h"

#include <QColor>
#include <QFont>
#include <QSize>

namespace {

constexpr int AddressColumn = 0;
constexpr int NameColumn = 1;
constexpr int ValueColumn = 2;
constexpr int FirstBitColumn = 3;

const QString CellFontFamily = QStringLiteral("Monospace");

// Pads to at least two upper-case digits: 0x5 gives "05", while 0x1A3 keeps its three.
QString hexText(quint16 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Reads the user's text as an unsigned 32-bit number; only its low 16 bits
// reach the register model.
bool parseNumber(const QString &text, int base, quint16 &number)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, base);
    if (!ok)
        return false;
    // Example: "1FF05" in base 16 parses as 0x1FF05 and keeps 0xFF05.
    number = quint16(value & 0xFFFFu);
    return true;
}

// The mark means "changed by the user and not yet read back". The view commits
// an open editor whenever the current cell moves, so an edit that leaves the
// value as it was must not set it; nor does it clear a mark already set.
void markIfChanged(I2CRegister *reg, quint16 before)
{
    if (reg->m_value != before)
        reg->m_modified = true;
}

} // namespace

RegisterTableModel::RegisterTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RegisterTableModel::setRegisters(QList<I2CRegister *> *registers)
{
    m_registers = registers;
    // Count and layout are fixed here; every register is drawn on the first one's width, so a
    // width of 8 gives 11 columns with bits 7 to 0 in columns 3 to 10.
    m_registerCount = registers->size();
    // An empty list gives an empty table rather than a look at a first
    // register that is not there.
    m_columnCount = registers->isEmpty() ? 0 : registers->first()->m_width + FirstBitColumn;
    // Only registers already in the list are connected.
    for (I2CRegister *reg : qAsConst(*registers))
        connect(reg, &I2CRegister::regValueChanged, this, &RegisterTableModel::regvRowViewUpdate);
}

int RegisterTableModel::rowCount(const QModelIndex &) const
{
    return 2 * m_registerCount;
}

int RegisterTableModel::columnCount(const QModelIndex &) const
{
    return m_columnCount;
}

QVariant RegisterTableModel::data(const QModelIndex &index, int role) const
{
    const I2CRegister *reg = registerOfCell(index);
    if (!reg)
        return QVariant();
    const I2CField *field = fieldOfCell(index);
    // A bit column that no field covers is blank in every role, background included.
    if (index.column() >= FirstBitColumn && !field)
        return QVariant();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(index, reg, field);
    case Qt::ToolTipRole:
        if (field)
            return QString(field->m_name + QLatin1Char('\n') + field->m_details);
        if (index.column() == NameColumn)
            return QString(reg->m_name + QLatin1Char('\n') + reg->m_description);
        return QVariant();
    case Qt::FontRole:
        return QFont(CellFontFamily);
    case Qt::TextAlignmentRole:
        if (index.column() <= NameColumn)
            return int(Qt::AlignLeft | Qt::AlignCenter);
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return cellBackground(index, reg, field);
    default:
        return QVariant();
    }
}

bool RegisterTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The address and name cells refuse edits; a bit cell edits its field, the value cell the
    // whole register.
    if (role != Qt::EditRole || !index.isValid() || index.column() <= NameColumn)
        return false;
    I2CRegister *reg = registerOfCell(index);
    if (!reg)
        return false;
    if (index.column() >= FirstBitColumn)
        return setFieldText(index, reg, value.toString());
    return setValueText(index, reg, value.toString());
}

QVariant RegisterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();

    switch (role) {
    case Qt::DisplayRole:
        switch (section) {
        case AddressColumn:
            return QStringLiteral("Addr");
        case NameColumn:
            return QStringLiteral("Name");
        case ValueColumn:
            return QStringLiteral("Data(Hex)");
        default:
            // Section s shows bit m_columnCount - 1 - s; with 11 columns, section 3 is Bit7 and
            // section 10 is Bit0.
            return QStringLiteral("Bit%1").arg(m_columnCount - 1 - section);
        }
    case Qt::FontRole:
        return QFont(CellFontFamily, -1, QFont::Bold);
    case Qt::SizeHintRole:
        if (section == AddressColumn)
            return QSize(40, 10);
        if (section == ValueColumn)
            return QSize(70, 10);
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags RegisterTableModel::flags(const QModelIndex &index) const
{
    // Selectable and enabled only: the table model's base would add
    // Qt::ItemNeverHasChildren.
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    const I2CRegister *reg = registerOfCell(index);
    if (!reg)
        return result;
    if (index.column() == ValueColumn && reg->m_writable)
        result |= Qt::ItemIsEditable;
    const I2CField *field = fieldOfCell(index);
    // Field cells are editable only in the odd row, which shows values; the even row shows names.
    if (field && index.row() % 2 == 1 && field->m_writable)
        result |= Qt::ItemIsEditable;
    return result;
}

QSize RegisterTableModel::span(const QModelIndex &index) const
{
    if (!registerOfCell(index))
        return QSize(1, 1);
    // QSize here is columns by rows: the first three columns cover both rows, and every bit cell
    // of a field, in either row, reports the field's full width, e.g. a 3-bit field on bits 6 to 4
    // of an 8-bit register reports QSize(3, 1) at columns 4, 5 and 6.
    if (index.column() < FirstBitColumn)
        return QSize(1, 2);
    if (const I2CField *field = fieldOfCell(index))
        return QSize(field->m_bits, 1);
    return QSize(1, 1);
}

I2CRegister *RegisterTableModel::registerAt(int index) const
{
    if (!m_registers || index < 0 || index >= m_registers->size())
        return nullptr;
    return m_registers->at(index);
}

void RegisterTableModel::regvRowViewUpdate(QString regName)
{
    // Every register with that name is refreshed; an empty role list means all roles changed.
    for (int k = 0; k < m_registerCount; ++k) {
        if (m_registers->at(k)->m_name == regName)
            emit dataChanged(index(2 * k, 0), index(2 * k + 1, m_columnCount - 1), {});
    }
}

I2CRegister *RegisterTableModel::registerOfCell(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return nullptr;
    // Rows 2k and 2k+1 both belong to register k.
    return registerAt(index.row() / 2);
}

I2CField *RegisterTableModel::fieldOfCell(const QModelIndex &index) const
{
    if (index.column() < FirstBitColumn)
        return nullptr;
    const I2CRegister *reg = registerOfCell(index);
    // Example: with 11 columns, column 3 asks for bit 7 and column 10 for bit 0.
    return reg ? reg->fieldAtBit(m_columnCount - 1 - index.column()) : nullptr;
}

QVariant RegisterTableModel::cellText(const QModelIndex &index, const I2CRegister *reg,
                                      const I2CField *field) const
{
    switch (index.column()) {
    case AddressColumn:
        return QString(QStringLiteral("0x") + hexText(reg->m_address));
    case NameColumn:
        return reg->m_name;
    case ValueColumn:
        return hexText(reg->m_value);
    default:
        // The even row names the field; the odd row shows its value in binary padded to the
        // field's width, so a 4-bit field holding 5 shows "0101".
        if (index.row() % 2 == 0)
            return field->m_name;
        // The value is found by name: within a register field names are unique.
        return QStringLiteral("%1").arg(reg->fieldValue(field->m_name), field->m_bits, 2, QLatin1Char('0'));
    }
}

QVariant RegisterTableModel::cellBackground(const QModelIndex &index, const I2CRegister *reg,
                                            const I2CField *field) const
{
    // Only the names row takes the field's colour; the values row and the first three columns take
    // the register's.
    if (field && index.row() % 2 == 0)
        return field->m_color;
    return reg->backgroundColor();
}

bool RegisterTableModel::setFieldText(const QModelIndex &index, I2CRegister *reg, const QString &text)
{
    I2CField *field = fieldOfCell(index);
    quint16 number = 0;
    // Base 2 only, so "101" is five and "12" is refused; an empty text is refused before parsing.
    if (!field || text.isEmpty() || !parseNumber(text, 2, number))
        return false;
    // Taken before the field changes and compared after updateValue, so the mark follows the
    // register's whole value.
    const quint16 before = reg->m_value;
    // A value the field refuses leaves the register untouched and rejects the edit.
    if (!field->setValue(number))
        return false;
    reg->updateValue();
    markIfChanged(reg, before);
    emit dataChanged(index, this->index(index.row(), m_columnCount - 1), {});
    // The register's hexadecimal value and the marks of its other cells
    // changed too; a view repaints a notice of one cell (bit 0) alone.
    const int namesRow = index.row() - index.row() % 2;
    // namesRow rounds the edited row down to even, so an edit in row 5 repaints rows 4 and 5
    // across all columns.
    emit dataChanged(this->index(namesRow, 0), this->index(namesRow + 1, m_columnCount - 1), {});
    return true;
}

bool RegisterTableModel::setValueText(const QModelIndex &index, I2CRegister *reg, const QString &text)
{
    // Base 16 accepts a "0x" prefix.
    quint16 number = 0;
    // The writable check repeats the one in flags for callers that reach setData without a view.
    if (!parseNumber(text, 16, number) || !reg->m_writable)
        return false;
    const quint16 before = reg->m_value;
    reg->setValue(number);
    reg->updateValue();
    markIfChanged(reg, before);
    // Only the edited row is announced, from the value cell to the last bit column.
    emit dataChanged(index, this->index(index.row(), m_columnCount - 1), {});
    return true;
}
