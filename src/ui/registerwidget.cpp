#include "ui/registerwidget.h"

#include "device/registers/i2cregister.h"
#include "device/registers/i2cslave.h"
#include "device/transport/devicelockguard.h"
#include "device/transport/hostcomservice.h"
#include "ui/devicemodel.h"

namespace {

// Reply bytes of the firmware-version query.
constexpr int VersionPatchByte = 26;
constexpr int VersionMinorByte = 27;
constexpr int VersionMajorByte = 28;

} // namespace

RegisterWidget::RegisterWidget(QList<I2CRegister *> *registers, QWidget *parent)
    : QWidget(parent)
    , m_registerMapWidget(registers, this)
    , m_registers(registers)
{
    m_ui.setupUi(this);
    // The layout hands back the frame's old item, which is ours to delete.
    delete m_ui.verticalLayout->replaceWidget(m_ui.frame, &m_registerMapWidget);
    delete m_ui.frame;
    m_ui.frame = nullptr;

    connect(&m_registerMapWidget, &RegisterMapWidget::regUserRead, this, &RegisterWidget::handleRegUserRead);
    connect(&m_registerMapWidget, &RegisterMapWidget::regUserWrite, this, &RegisterWidget::handleRegUserWrite);
    connect(&m_registerMapWidget, &RegisterMapWidget::regUserReadAll, this, &RegisterWidget::handleRegUserReadAll);
    connect(&m_registerMapWidget, &RegisterMapWidget::regUserWriteAll, this,
            &RegisterWidget::handleRegUserWriteAll);
    connect(&m_registerMapWidget, &RegisterMapWidget::pollDevice, this, &RegisterWidget::handleDevicePoll);
    connect(&m_registerMapWidget, &RegisterMapWidget::pollRegister, &m_registerMapWidget,
            [this](bool enabled) { m_registerPoll = enabled; }, Qt::DirectConnection);

    // The first item of the empty box becomes current and announces 0x50
    // before the address is connected, so the slave keeps its own address.
    m_registerMapWidget.setCurrentAddress(QStringLiteral("0x50"));
    connect(&m_registerMapWidget, &RegisterMapWidget::regAddrChanged, this, &RegisterWidget::handleRegAddrChanged);
    m_registerMapWidget.setDevicePoll(true);
}

RegisterWidget::~RegisterWidget() = default;

void RegisterWidget::updateWidget()
{
    const I2CSlave *slave = deviceModelInstance->currentSlave();
    if (slave) {
        const QString text =
            QStringLiteral("0x") + QStringLiteral("%1").arg(slave->m_address, 2, 16, QLatin1Char('0')).toUpper();
        m_registerMapWidget.setCurrentAddress(text);
    }
    if (m_registerPoll)
        handleRegUserReadAll();
    if (m_devicePoll)
        verifyRegister();
}

bool RegisterWidget::readFromDevice(const QString &regName)
{
    return readRegister(regName) == ReadResult::Read;
}

RegisterWidget::ReadResult RegisterWidget::readRegister(const QString &regName)
{
    AbstractComService *service = deviceModelInstance->comService();
    const DeviceLockGuard lock(service);
    if (!lock.isLocked())
        return ReadResult::LockBusy;
    const I2CSlave *slave = deviceModelInstance->currentSlave();
    I2CRegister *reg = slave ? slave->registerByName(regName) : nullptr;
    if (!reg)
        return ReadResult::Failed;

    QByteArray data;
    if (!service->readRegisters(slave->m_address, reg->m_address, 1, data))
        return ReadResult::Failed;
    reg->setValue(quint8(data.at(0)));
    reg->m_modified = false;
    return ReadResult::Read;
}

bool RegisterWidget::writeToDevice(const QString &regName)
{
    bool ok = false;
    {
        AbstractComService *service = deviceModelInstance->comService();
        const DeviceLockGuard lock(service);
        if (!lock.isLocked())
            return false;
        const I2CSlave *slave = deviceModelInstance->currentSlave();
        const I2CRegister *reg = slave ? slave->registerByName(regName) : nullptr;
        if (!reg)
            return false;
        // The whole byte as the model holds it, read-only bits included.
        QByteArray data(1, char(reg->m_value & 0xFF));
        ok = service->writeRegisters(slave->m_address, reg->m_address, 1, data);
    }
    // The read-back takes the lock anew and shows what the chip now holds.
    readFromDevice(regName);
    return ok;
}

QString RegisterWidget::boardFirmwareVersion()
{
    // The version query belongs to the board protocol that main wraps the
    // transport in.
    auto *service = dynamic_cast<HostComService *>(deviceModelInstance->comService());
    const DeviceLockGuard lock(service);
    if (!lock.isLocked())
        return QString();
    // The reply lives in the transport's input buffer: read it before unlocking.
    const quint8 *reply = service->queryVersion();
    if (!reply)
        return QString();
    return QStringLiteral("v%1.%2.%3")
        .arg(int(reply[VersionMajorByte]))
        .arg(int(reply[VersionMinorByte]))
        .arg(int(reply[VersionPatchByte]));
}

void RegisterWidget::handleRegUserWrite(QString regName)
{
    writeToDevice(regName);
}

void RegisterWidget::handleRegUserRead(QString regName)
{
    readFromDevice(regName);
}

void RegisterWidget::handleRegUserReadAll()
{
    // Each read takes the lock by itself; a skipped one does not stop the walk.
    for (const I2CRegister *reg : qAsConst(*m_registers))
        readFromDevice(reg->m_name);
}

void RegisterWidget::handleRegUserWriteAll()
{
    for (const I2CRegister *reg : qAsConst(*m_registers))
        writeToDevice(reg->m_name);
}

void RegisterWidget::handleDevicePoll(bool enable)
{
    m_devicePoll = enable;
}

void RegisterWidget::handleRegisterPoll(bool enable)
{
    m_registerPoll = enable;
}

void RegisterWidget::verifyRegister()
{
    // Any good read of the identification register counts as a connected
    // device; its value is not compared.
    I2CSlave *slave = deviceModelInstance->currentSlave();
    quint16 expected = 0;
    const I2CRegister *idRegister = slave ? slave->identificationRegister(expected) : nullptr;
    const ReadResult read = idRegister ? readRegister(idRegister->m_name) : ReadResult::Failed;
    // With the board open a busy lock is a script line or the poll thread at
    // work, no sign of a missing device: the next tick checks again.
    AbstractComService *service = deviceModelInstance->comService();
    if (read == ReadResult::LockBusy && service && service->isOpen())
        return;
    if (read == ReadResult::Read)
        emit deviceStatus(AbstractComService::CONNECTED,
                          QStringLiteral("Device Connected %1").arg(boardFirmwareVersion()));
    else
        emit deviceStatus(AbstractComService::DISCONNECTED, QStringLiteral("No Device"));
}

void RegisterWidget::handleRegAddrChanged(int addr)
{
    // No range check: the low 16 bits become the I2C address of every later
    // access of the pages.
    if (I2CSlave *slave = deviceModelInstance->currentSlave())
        slave->m_address = quint16(addr & 0xFFFF);
}
