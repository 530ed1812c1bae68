#include "script/scriptexecutor.h"

#include "device/transport/abstractcomservice.h"
#include "device/transport/devicelockguard.h"
#include "script/scriptcommand.h"
#include "script/scriptlexer.h"
#include "ui/controller/abstractdevice.h"

#include <QByteArray>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds PassPause(1000);
// A line that meets the poll tick's exchanges waits for them; the tick comes
// once a second, so a longer wait means the lock is not coming back soon.
constexpr int LockWaitMs = 1000;
// The board carries at most 50 data bytes per transfer.
constexpr int MaxTransferBytes = 50;

// "0x" and at least two upper-case digits.
QString numberText(int value)
{
    return QStringLiteral("0x") + QString::number(uint(value), 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString header(const char *instruction, const ScriptCommand &command)
{
    return QStringLiteral("%1 %2 (%3)")
        .arg(QLatin1String(instruction), numberText(command.i2cAddr), numberText(command.startAddr));
}

// A write's line up to its result, and the bytes it sends into `bytes`.
// Every value is shown, also beyond 50; the protocol sends the first 50.
QStringList writeParts(const ScriptCommand &command, QByteArray &bytes)
{
    QStringList parts{header("W", command)};
    for (const int value : command.data) {
        const quint8 byte = quint8(value & 0xFF);
        bytes.append(char(byte));
        parts << numberText(byte);
    }
    return parts;
}

// The line of a command that did not run, as when its exchange fails.
QString failedLine(const ScriptCommand &command)
{
    if (command.kind == ScriptCommand::Write) {
        QByteArray bytes;
        return (writeParts(command, bytes) << QStringLiteral("Write Failed")).join(QLatin1Char(' '));
    }
    return header("R", command) + QStringLiteral(" Failed");
}

} // namespace

ScriptExecutor::ScriptExecutor(const QString &script, int loopCount)
    : m_script(script)
    , m_lines(script.split(QLatin1Char('\n')))
    , m_loopCount(qMax(loopCount, 0))
    , m_passPause(PassPause)
    , m_lockWaitMs(LockWaitMs)
{
}

void ScriptExecutor::setLoop(bool loop)
{
    m_loop = loop;
}

bool ScriptExecutor::isLooping() const
{
    return m_loop;
}

void ScriptExecutor::cancel()
{
    m_loop = false;
    AbstractComService *waitingOn = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_pauseMutex);
        m_cancelled = true;
        waitingOn = m_lockWaitService;
    }
    m_pauseEnd.notify_all();
    // The transport outlives the run: its owner deletes it on this thread,
    // after the run has ended.
    if (waitingOn)
        waitingOn->wakeLockWaiters();
}

void ScriptExecutor::setPassPause(int ms)
{
    m_passPause = std::chrono::milliseconds(ms);
}

void ScriptExecutor::setLockWait(int ms)
{
    m_lockWaitMs = ms;
}

void ScriptExecutor::run()
{
    int passes = 0;
    for (;;) {
        while (step()) {
        }
        // After an error line the next pass starts again at that line.
        if (m_currentLine >= m_lines.size())
            m_currentLine = 0;
        if (!m_loop)
            break;
        pause();
        if (!m_loop)
            break;
        if (m_loopCount != 0 && ++passes >= m_loopCount)
            break;
    }
    emit completed();
}

void ScriptExecutor::pause()
{
    std::unique_lock<std::mutex> guard(m_pauseMutex);
    m_pauseEnd.wait_for(guard, m_passPause, [this] { return m_cancelled.load(); });
}

bool ScriptExecutor::step()
{
    if (m_currentLine >= m_lines.size())
        return false;
    ScriptLexer lexer(m_lines.at(m_currentLine));
    ScriptCommand command = ScriptCommand::parseScriptLine(lexer);
    if (command.kind == ScriptCommand::Error) {
        emit outputMessage(QStringLiteral("Error Line %1").arg(m_currentLine + 1));
        return false;
    }
    execute(command);
    ++m_currentLine;
    return true;
}

void ScriptExecutor::execute(ScriptCommand &command)
{
    // Asked afresh for every line. Without a board the line is skipped in
    // silence; with the board open, a line whose wait ran out says so.
    AbstractComService *service = deviceModelInstance ? deviceModelInstance->comService() : nullptr;
    if (!service)
        return;
    const DeviceLockGuard lock(service, lockForLine(service));
    if (!lock.isLocked()) {
        if (service->isOpen() && command.kind != ScriptCommand::Error)
            emit outputMessage(failedLine(command));
        return;
    }
    if (command.kind == ScriptCommand::Read)
        doRead(service, command);
    else if (command.kind == ScriptCommand::Write)
        doWrite(service, command);
}

bool ScriptExecutor::lockForLine(AbstractComService *service)
{
    {
        std::lock_guard<std::mutex> guard(m_pauseMutex);
        m_lockWaitService = service;
    }
    const bool locked = service->waitForLock(m_lockWaitMs, m_cancelled);
    std::lock_guard<std::mutex> guard(m_pauseMutex);
    m_lockWaitService = nullptr;
    return locked;
}

void ScriptExecutor::doRead(AbstractComService *service, ScriptCommand &command)
{
    const int count = qMin(command.numBytes, MaxTransferBytes);
    QStringList parts{header("R", command)};
    QByteArray data;
    if (service->readRegisters(command.i2cAddr, command.startAddr, count, data)) {
        for (const char byte : qAsConst(data))
            parts << numberText(quint8(byte));
    } else {
        parts << QStringLiteral("Failed");
    }
    emit outputMessage(parts.join(QLatin1Char(' ')));
}

void ScriptExecutor::doWrite(AbstractComService *service, ScriptCommand &command)
{
    const int count = qMin(command.numBytes, MaxTransferBytes);
    QByteArray bytes;
    QStringList parts = writeParts(command, bytes);
    if (!service->writeRegisters(command.i2cAddr, command.startAddr, count, bytes))
        parts << QStringLiteral("Write Failed");
    emit outputMessage(parts.join(QLatin1Char(' ')));
}
