#include "ui/registermapwidget.h"

#include "device/registers/i2cregister.h"

#include <QHeaderView>
#include <QSet>

namespace {

constexpr int AddressSection = 0;
constexpr int NameSection = 1;
constexpr int ValueSection = 2;

void setSectionMode(QHeaderView *header, int section, QHeaderView::ResizeMode mode)
{
    // An empty register list leaves the header without sections.
    if (section < header->count())
        header->setSectionResizeMode(section, mode);
}

} // namespace

RegisterMapWidget::RegisterMapWidget(QList<I2CRegister *> *registers, QWidget *parent)
    : QWidget(parent)
    , m_model(this)
{
    m_ui.setupUi(this);
    m_model.setRegisters(registers);
    applySpans(&m_model);

    QTableView *table = m_ui.tblRegisterMap;
    table->setModel(&m_model);
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);

    // Fixed sections keep the width that the contents and the header's size
    // hints gave them.
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    setSectionMode(header, AddressSection, QHeaderView::Fixed);
    setSectionMode(header, NameSection, QHeaderView::Interactive);
    setSectionMode(header, ValueSection, QHeaderView::Fixed);

    connect(m_ui.btnReadAllRegisters, &QPushButton::released, this, &RegisterMapWidget::handleBtnReadAllRegister);
    connect(m_ui.btnWriteAllRegisters, &QPushButton::released, this, &RegisterMapWidget::handleBtnWriteAllRegister);
    connect(m_ui.btnReadRegister, &QPushButton::released, this, &RegisterMapWidget::handleBtnReadRegister);
    connect(m_ui.btnWriteRegister, &QPushButton::released, this, &RegisterMapWidget::handleBtnWriteRegister);
    connect(m_ui.cbPollDevice, &QCheckBox::stateChanged, this, &RegisterMapWidget::handleCbPollDevice);
    connect(m_ui.cbPollReg, &QCheckBox::stateChanged, this, &RegisterMapWidget::handleCbPollRegister);
    // The int signal with the item's text: the QString overload is deprecated.
    connect(m_ui.cboI2CAddresses, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { handleCbRegAddr(m_ui.cboI2CAddresses->itemText(index)); });
}

RegisterMapWidget::~RegisterMapWidget() = default;

void RegisterMapWidget::setCurrentAddress(const QString &text)
{
    QComboBox *box = m_ui.cboI2CAddresses;
    // Into an empty box the new item becomes current and announces itself.
    if (box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        box->addItem(text);
    // On an editable box this sets the edit text only.
    box->setCurrentText(text);
}

void RegisterMapWidget::applySpans(RegisterTableModel *model)
{
    QTableView *table = m_ui.tblRegisterMap;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    // A field's span starts at its highest bit, the first of its columns met.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (table->rowSpan(r, c) > 1 || table->columnSpan(r, c) > 1)
                continue;
            const QSize span = model->span(model->index(r, c));
            if (span == QSize(1, 1))
                continue;
            table->setSpan(r, c, span.height(), span.width());
        }
    }
}

void RegisterMapWidget::setRegPoll(bool enabled)
{
    m_ui.cbPollReg->setChecked(enabled);
}

void RegisterMapWidget::setDevicePoll(bool enabled)
{
    m_ui.cbPollDevice->setChecked(enabled);
}

void RegisterMapWidget::cbDevPollEnabled(bool enabled)
{
    m_ui.cbPollDevice->setEnabled(enabled);
}

void RegisterMapWidget::cbRegPollEnabled(bool enabled)
{
    m_ui.cbPollReg->setEnabled(enabled);
}

void RegisterMapWidget::handleBtnReadAllRegister()
{
    emit regUserReadAll();
}

void RegisterMapWidget::handleBtnWriteAllRegister()
{
    emit regUserWriteAll();
}

void RegisterMapWidget::handleBtnReadRegister()
{
    for (const I2CRegister *reg : selectedRegisters())
        emit regUserRead(reg->m_name);
}

void RegisterMapWidget::handleBtnWriteRegister()
{
    for (const I2CRegister *reg : selectedRegisters())
        emit regUserWrite(reg->m_name);
}

void RegisterMapWidget::handleCbPollRegister()
{
    emit pollRegister(m_ui.cbPollReg->checkState() == Qt::Checked);
}

void RegisterMapWidget::handleCbPollDevice()
{
    emit pollDevice(m_ui.cbPollDevice->checkState() == Qt::Checked);
}

void RegisterMapWidget::handleCbRegAddr(QString text)
{
    if (text.isEmpty())
        return;
    // Base 16 accepts a "0x" prefix. The page keeps the low 16 bits; nothing
    // checks the range here.
    bool ok = false;
    const uint address = text.toUInt(&ok, 16);
    if (ok)
        emit regAddrChanged(int(address));
}

QList<I2CRegister *> RegisterMapWidget::selectedRegisters() const
{
    // Both rows of a register name it once.
    QSet<int> indexes;
    const QModelIndexList rows = m_ui.tblRegisterMap->selectionModel()->selectedRows();
    for (const QModelIndex &row : rows)
        indexes.insert(row.row() / 2);

    QList<I2CRegister *> result;
    for (int index : qAsConst(indexes)) {
        if (I2CRegister *reg = m_model.registerAt(index))
            result.append(reg);
    }
    return result;
}
