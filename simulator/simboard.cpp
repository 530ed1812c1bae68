/*
 * Simulates the board behind the hidapi calls: each written report is answered at once by the
 * handler that its first command byte selects, and the reply is queued for a later read. One
 * mutex-guarded State holds the Board, which is everything reset() restores, plus a generation
 * counter that identifies live handles; detaching bumps the generation, so handles opened earlier
 * fail from then on. Test hooks arm one-shot faults (failed write or read, dropped or shortened
 * reply, injected reply, detach after a write), and each one is cleared through std::exchange when
 * it fires. Latency is slept outside the lock, and the handle is checked again afterwards.
 */
#include "simboard.h"

#include "simchip.h"

#include <QMap>
#include <QPair>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Reply data and table entries begin after the 4-byte header, so a read can carry ReportSize minus
// 4 bytes, e.g. 60 with 64-byte reports.
constexpr int DataOffset = 4;
constexpr int WriteDataOffset = 14;
constexpr int MaxReadCount = SimBoard::ReportSize - DataOffset;
// Data to write starts at command byte 14, so a write can carry fewer bytes than a read.
constexpr int MaxWriteCount = SimBoard::ReportSize - WriteDataOffset;
// A table read lists its keys in command bytes 4 to 33.
constexpr int MaxTableKeys = 30;
// Values of command byte 1 for the table commands; any other value is Refused.
constexpr int TableRead = 0;
constexpr int TableWrite = 1;

// Written to reply byte 1 by answer().
enum Status : quint8 {
    Ok = 0,
    NoAcknowledge = 1,    // no chip at the slave address
    Refused = 2,          // a register the chip lacks, or a count the board cannot carry
    UnknownCommand = 3,
};

using TableKey = QPair<int, int>;   // command, table identifier
using Table = QMap<int, QByteArray>;

// Everything that reset() puts back.
struct Board
{
    bool attached = true;
    quint16 vendorId = DMRX318_BOARD_VID;
    quint16 productId = DMRX318_BOARD_PID;
    SimChip chip;
    // Empty after removeChip(); an empty optional never equals an address byte, so every I2C
    // command then gets NoAcknowledge.
    std::optional<int> chipAddress = SimBoard::DefaultChipAddress;
    // Sent in reverse order by firmwareVersion().
    quint8 firmware[3] = {1, 0, 0};   // major, minor, patch
    std::chrono::microseconds latency{0};

    // One-shot faults, each cleared by the call it affects.
    bool failNextWrite = false;
    bool failNextRead = false;
    bool dropNextReply = false;
    bool detachAfterNextWrite = false;
    std::optional<int> shortenNextReply;
    std::optional<QByteArray> injectedReply;

    // One table per command and table identifier, so 0x92, 0x93 and 0x94 never share entries.
    QMap<TableKey, Table> tables;
    QList<QByteArray> log;
    // Replies made at write time, oldest first, taken one per read.
    std::deque<QByteArray> replies;
    int writeCalls = 0;
    int readCalls = 0;
    int openCalls = 0;
};

quint8 byteAt(const QByteArray &bytes, int index)
{
    // Unsigned, so bytes such as 0xA0 compare as 160 and not as negative numbers.
    return quint8(bytes.at(index));
}

QByteArray padded(const QByteArray &reply)
{
    // Truncates as well as pads: a 3-byte reply gets zeros up to ReportSize, and a longer one is
    // cut to ReportSize.
    return reply.leftJustified(SimBoard::ReportSize, '\0', true);
}

bool carriesLength(int key)
{
    return key == 0xA0 || key == 0xA1;
}

quint8 i2cRead(Board &board, const QByteArray &command, QByteArray &reply)
{
    // Command layout: byte 5 is the slave address, byte 7 the count and byte 10 the first
    // register.
    const int count = byteAt(command, 7);
    QByteArray data;
    if (board.chipAddress != byteAt(command, 5))
        return NoAcknowledge;
    if (count > MaxReadCount || !board.chip.read(byteAt(command, 10), count, data))
        return Refused;
    // Replaces the same number of bytes, so the reply keeps its size.
    reply.replace(DataOffset, data.size(), data);
    return Ok;
}

quint8 i2cWrite(Board &board, const QByteArray &command, QByteArray &)
{
    const int count = byteAt(command, 7);
    if (board.chipAddress != byteAt(command, 5))
        return NoAcknowledge;
    if (count > MaxWriteCount || !board.chip.write(byteAt(command, 10), command.mid(WriteDataOffset, count)))
        return Refused;
    return Ok;
}

quint8 firmwareVersion(Board &board, const QByteArray &, QByteArray &reply)
{
    // Reply bytes 26, 27 and 28 carry patch, minor and major.
    reply[26] = char(board.firmware[2]);
    reply[27] = char(board.firmware[1]);
    reply[28] = char(board.firmware[0]);
    return Ok;
}

// The board's use of the interrupt-pin query is not known; echoing the
// payload lets a caller see its bytes come back.
quint8 echoPayload(Board &, const QByteArray &command, QByteArray &reply)
{
    // command.mid(4) is exactly MaxReadCount bytes long, so the reply keeps its size.
    reply.replace(DataOffset, MaxReadCount, command.mid(DataOffset));
    return Ok;
}

// Keys 0xA0 and 0xA1 carry a length byte; every other key exactly one value byte.
void storeEntries(const QByteArray &command, Table &table)
{
    // Walks key/value pairs until a 0 key or the end of the report. For example, bytes 10 7F A0 02
    // AA BB 00 store 0x10 as {7F} and 0xA0 as {AA BB}; a repeated key keeps its last value.
    int at = DataOffset;
    // at + 1 < ReportSize keeps the length byte of a 0xA0 or 0xA1 key inside the report.
    while (at + 1 < SimBoard::ReportSize && byteAt(command, at) != 0) {
        const int key = byteAt(command, at);
        const bool withLength = carriesLength(key);
        const int length = withLength ? byteAt(command, at + 1) : 1;
        const int start = at + (withLength ? 2 : 1);
        // A length that runs past the report ends the walk; entries stored before it are kept.
        if (start + length > SimBoard::ReportSize)
            break;
        table.insert(key, QByteArray(command.constData() + start, length));
        at = start + length;
    }
}

// Entries that fit before the closing 0 key, in the order asked for.
void layOutEntries(const QByteArray &command, const Table &table, QByteArray &reply)
{
    int at = DataOffset;
    for (int i = DataOffset; i < DataOffset + MaxTableKeys && byteAt(command, i) != 0; ++i) {
        const int key = byteAt(command, i);
        const auto found = table.constFind(key);
        // Keys the table lacks are skipped without leaving a gap.
        if (found == table.cend())
            continue;
        QByteArray entry(1, char(key));
        if (carriesLength(key))
            entry += char(found->size()) + *found;
        else
            entry += found->leftJustified(1, '\0', true);
        // Using >= leaves at least one zero byte after the last entry to close the list; the first
        // entry that does not fit ends the reply, even if later ones would fit.
        if (at + entry.size() >= SimBoard::ReportSize)
            break;
        reply.replace(at, entry.size(), entry);
        at += entry.size();
    }
}

quint8 tableCommand(Board &board, const QByteArray &command, QByteArray &reply)
{
    // Byte 2 is the table identifier.
    const TableKey key(byteAt(command, 0), byteAt(command, 2));
    switch (byteAt(command, 1)) {
    case TableWrite:
        // operator[] creates the table on its first write.
        storeEntries(command, board.tables[key]);
        return Ok;
    case TableRead:
        // value() leaves the map unchanged when nothing was ever written there.
        layOutEntries(command, board.tables.value(key), reply);
        return Ok;
    default:
        return Refused;
    }
}

using Handler = quint8 (*)(Board &, const QByteArray &command, QByteArray &reply);

// Searched in order, and the first match wins; a command byte not listed keeps UnknownCommand.
constexpr struct
{
    quint8 command;
    Handler handler;
} Handlers[] = {
    {0x61, i2cRead},
    {0x60, i2cWrite},
    {0x00, firmwareVersion},
    {0x91, echoPayload},
    {0x92, tableCommand},
    {0x93, tableCommand},
    {0x94, tableCommand},
};

// A report other than the 65 bytes of report 0 means nothing to the firmware:
// it stays silent.
std::optional<QByteArray> answer(Board &board, const QByteArray &report)
{
    // Returning no reply leaves the queue untouched, so the next read returns 0 bytes.
    if (report.size() != SimBoard::ReportSize + 1 || report.at(0) != 0)
        return std::nullopt;
    const QByteArray command = report.mid(1);
    QByteArray reply(SimBoard::ReportSize, '\0');
    // Every reply echoes the command byte, even for unknown commands.
    reply[0] = command.at(0);
    reply[1] = char(UnknownCommand);
    for (const auto &entry : Handlers) {
        if (entry.command == byteAt(command, 0)) {
            reply[1] = char(entry.handler(board, command, reply));
            break;
        }
    }
    return reply;
}

} // namespace

struct SimBoard::State
{
    std::mutex mutex;
    // Neither is reset: handles outlive a reset, and a handle of a detached
    // board must stay dead.
    quint64 generation = 1;
    int openHandles = 0;
    Board board;

    bool isAlive(quint64 handleGeneration) const
    {
        // A handle stays dead after a later attach(), because attaching does not restore the
        // generation.
        return board.attached && handleGeneration == generation;
    }

    void detach()
    {
        board.attached = false;
        ++generation;
        // Pending replies belong to the lost session and are dropped.
        board.replies.clear();
    }
};

SimBoard &SimBoard::instance()
{
    static SimBoard board;
    return board;
}

SimBoard::SimBoard()
    : m_state(std::make_unique<State>())
{
}

SimBoard::~SimBoard() = default;

void SimBoard::reset()
{
    std::lock_guard lock(m_state->mutex);
    // The generation and openHandles survive, so a handle detached before the reset stays dead,
    // while the fresh Board is attached again.
    m_state->board = Board();
}

void SimBoard::attach()
{
    std::lock_guard lock(m_state->mutex);
    // Earlier handles stay dead; a caller must open again.
    m_state->board.attached = true;
}

void SimBoard::detach()
{
    std::lock_guard lock(m_state->mutex);
    m_state->detach();
}

bool SimBoard::isAttached() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->board.attached;
}

void SimBoard::setIdentifiers(quint16 vendorId, quint16 productId)
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.vendorId = vendorId;
    m_state->board.productId = productId;
}

void SimBoard::failNextWrite()
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.failNextWrite = true;
}

void SimBoard::failNextRead()
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.failNextRead = true;
}

void SimBoard::shortenNextReply(int length)
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.shortenNextReply = length;
}

void SimBoard::dropNextReply()
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.dropNextReply = true;
}

void SimBoard::injectNextReply(const QByteArray &reply)
{
    std::lock_guard lock(m_state->mutex);
    // Taken by the next accepted write in place of answer(), even for a report that answer() would
    // ignore.
    m_state->board.injectedReply = padded(reply);
}

void SimBoard::detachAfterNextWrite()
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.detachAfterNextWrite = true;
}

void SimBoard::setLatency(std::chrono::microseconds perReport)
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.latency = perReport;
}

void SimBoard::setFirmwareVersion(quint8 major, quint8 minor, quint8 patch)
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.firmware[0] = major;
    m_state->board.firmware[1] = minor;
    m_state->board.firmware[2] = patch;
}

void SimBoard::setChipAddress(int address)
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.chipAddress = address;
}

void SimBoard::removeChip()
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.chipAddress.reset();
}

void SimBoard::setRegister(quint8 address, quint8 value)
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.chip.setRegister(address, value);
}

int SimBoard::registerValue(quint8 address) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->board.chip.registerValue(address);
}

void SimBoard::setTableEntry(int command, int table, int key, const QByteArray &value)
{
    std::lock_guard lock(m_state->mutex);
    // Stored non-null, so that an empty value still reads back as present.
    m_state->board.tables[TableKey(command, table)].insert(key, value.isNull() ? QByteArray("") : value);
}

QByteArray SimBoard::tableEntry(int command, int table, int key) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->board.tables.value(TableKey(command, table)).value(key);
}

QList<QByteArray> SimBoard::writtenReports() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->board.log;
}

void SimBoard::clearLog()
{
    std::lock_guard lock(m_state->mutex);
    m_state->board.log.clear();
}

int SimBoard::writeCalls() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->board.writeCalls;
}

int SimBoard::readCalls() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->board.readCalls;
}

int SimBoard::openCalls() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->board.openCalls;
}

int SimBoard::openHandles() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->openHandles;
}

std::optional<quint64> SimBoard::open(quint16 vendorId, quint16 productId)
{
    std::lock_guard lock(m_state->mutex);
    Board &board = m_state->board;
    // Counted even when the open fails.
    ++board.openCalls;
    if (!board.attached || vendorId != board.vendorId || productId != board.productId)
        return std::nullopt;
    ++m_state->openHandles;
    // A new session must not hear the replies left over from an earlier one.
    board.replies.clear();
    return m_state->generation;
}

void SimBoard::close()
{
    std::lock_guard lock(m_state->mutex);
    // Counts down whatever handle is closed, dead or alive.
    --m_state->openHandles;
}

bool SimBoard::isAlive(quint64 generation) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->isAlive(generation);
}

int SimBoard::write(quint64 generation, const unsigned char *data, std::size_t length)
{
    std::chrono::microseconds latency;
    {
        std::lock_guard lock(m_state->mutex);
        Board &board = m_state->board;
        ++board.writeCalls;
        // Short-circuit order: a dead handle or a null buffer leaves failNextWrite armed for a
        // later write.
        if (!m_state->isAlive(generation) || !data || std::exchange(board.failNextWrite, false))
            return -1;
        latency = board.latency;
    }
    std::this_thread::sleep_for(latency);

    std::lock_guard lock(m_state->mutex);
    Board &board = m_state->board;
    // A detach during the sleep fails the write before it is logged.
    if (!m_state->isAlive(generation))
        return -1;
    const QByteArray report(reinterpret_cast<const char *>(data), int(length));
    // Logged whether or not a reply follows.
    board.log.append(report);
    const std::optional<QByteArray> reply = board.injectedReply
            ? std::exchange(board.injectedReply, std::nullopt)
            : answer(board, report);
    if (reply)
        board.replies.push_back(*reply);
    // The reply was queued just above, but detach() clears it, so the write succeeds while its
    // answer is lost.
    if (std::exchange(board.detachAfterNextWrite, false))
        m_state->detach();
    // The whole length is reported as written, even when no reply is made.
    return int(length);
}

int SimBoard::read(quint64 generation, unsigned char *data, std::size_t length)
{
    std::chrono::microseconds latency;
    {
        std::lock_guard lock(m_state->mutex);
        Board &board = m_state->board;
        ++board.readCalls;
        if (!m_state->isAlive(generation) || !data)
            return -1;
        // Armed only for a live handle with a buffer, as with failNextWrite.
        if (std::exchange(board.failNextRead, false)) {
            // The failed read takes its report with it, as a lost transfer would.
            if (!board.replies.empty())
                board.replies.pop_front();
            return -1;
        }
        latency = board.latency;
    }
    std::this_thread::sleep_for(latency);

    std::lock_guard lock(m_state->mutex);
    Board &board = m_state->board;
    if (!m_state->isAlive(generation))
        return -1;
    // The reply was computed at the write, so there is nothing worth waiting for.
    if (board.replies.empty())
        return 0;
    // The reply is taken from the queue even when it is dropped.
    const QByteArray reply = board.replies.front();
    board.replies.pop_front();
    // Returning here leaves shortenNextReply armed for the next reply.
    if (std::exchange(board.dropNextReply, false))
        return 0;
    int copied = int(std::min<std::size_t>(length, std::size_t(reply.size())));
    if (const std::optional<int> shortened = std::exchange(board.shortenNextReply, std::nullopt))
        copied = std::clamp(*shortened, 0, copied);
    std::memcpy(data, reply.constData(), std::size_t(copied));
    return copied;
}
