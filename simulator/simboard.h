#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

// The simulated interface board that stands behind the hidapi calls, with the
// chip on its I2C bus. There is one board per process; every member is safe to
// call from any thread.
class SimBoard
{
public:
    static constexpr int ReportSize = 64;
    static constexpr int DefaultChipAddress = 0x50;

    static SimBoard &instance();

    // Back to the state at start: attached with the compiled-in identifiers,
    // the chip at 0x50 with its defaults, firmware 1.0.0, no latency, no fault
    // armed, empty tables, empty log and zeroed counters.
    void reset();

    // A detach kills every open handle: its exchanges fail from then on, even
    // after a later attach. hid_open fails while the board is detached.
    void attach();
    void detach();
    bool isAttached() const;
    void setIdentifiers(quint16 vendorId, quint16 productId);

    // Faults, each armed for the next report only.
    void failNextWrite();                          // hid_write returns -1
    void failNextRead();                           // hid_read_timeout returns -1
    void shortenNextReply(int length);             // the next read returns only `length` bytes
    void dropNextReply();                          // no reply: the next read times out (returns 0)
    void injectNextReply(const QByteArray &reply); // answer the next command with these bytes, zero-padded to 64
    void detachAfterNextWrite();                   // the board goes away between a write and its reply

    // Added to every hid_write and hid_read_timeout; a detach from another
    // thread during that time makes the call fail.
    void setLatency(std::chrono::microseconds perReport);

    // Answered in bytes 26 (patch), 27 (minor) and 28 (major) of the 0x00 reply.
    void setFirmwareVersion(quint8 major, quint8 minor, quint8 patch);

    void setChipAddress(int address);
    void removeChip();
    // Raw access for tests: ignores the chip's access rules.
    void setRegister(quint8 address, quint8 value);
    int registerValue(quint8 address) const;       // -1 for a register the chip lacks

    // The key-value store behind the table commands 0x92 to 0x94.
    void setTableEntry(int command, int table, int key, const QByteArray &value);
    QByteArray tableEntry(int command, int table, int key) const; // null when absent

    // Every output report received, all 65 bytes with the report identifier.
    QList<QByteArray> writtenReports() const;
    void clearLog();
    int writeCalls() const;     // hid_write calls, including failed ones
    int readCalls() const;      // hid_read_timeout calls
    int openCalls() const;      // hid_open calls, including failed ones
    int openHandles() const;    // handles opened and not yet closed

private:
    struct State;

    SimBoard();
    ~SimBoard();

    // The hidapi side. A handle holds the generation of the board it opened;
    // every detach starts a new generation, which leaves older handles dead.
    std::optional<quint64> open(quint16 vendorId, quint16 productId);
    void close();
    bool isAlive(quint64 generation) const;
    int write(quint64 generation, const unsigned char *data, std::size_t length);
    int read(quint64 generation, unsigned char *data, std::size_t length);

    const std::unique_ptr<State> m_state;

    friend struct SimBoardAccess;   // the hidapi entry points
};
