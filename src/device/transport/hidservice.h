#pragma once

#include "device/transport/abstractcomservice.h"

#include <QRunnable>

struct hid_device_;

// The transport over hidapi. Its run() is the connection poll loop: it opens
// the board when it appears and closes it after an exchange has failed.
class HIDService : public AbstractComService, public QRunnable
{
    Q_OBJECT

public:
    static constexpr int FirstPollPeriodMs = 1000;
    static constexpr int PollPeriodMs = 3000;

    HIDService(quint16 productId, quint16 vendorId);
    ~HIDService() override;

    bool open() override;
    bool close() override;
    bool isOpen() const override;
    bool writeReport() override;
    bool readReport() override;
    bool isResponsive() const override;
    quint8 *outBuffer() override;
    int outBufferSize() const override;
    int inBufferSize() const override;

    void run() override;

protected:
    // Lets tests poll faster than the board needs; the application never calls it.
    void setPollPeriods(int firstMs, int laterMs);

private:
    bool failExchange();
    QString connectedText() const;

    // Set and cleared by the poll thread under the device lock; atomic, so
    // that others may ask whether a board is open without taking the lock.
    std::atomic<hid_device_ *> m_device{nullptr};
    std::atomic<bool> m_responsive{false};
    // The sizes the buffers were made with at open; the report sizes may
    // have been changed since.
    int m_outBufferSize = 0;
    int m_inBufferSize = 0;
    int m_firstPollPeriodMs = FirstPollPeriodMs;
    int m_pollPeriodMs = PollPeriodMs;
};
