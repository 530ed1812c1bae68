#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a quit of the event loop, so that a session's
// logout, a `kill` or Ctrl+C end the application as closing its window does:
// the window goes, and the device model stops the poll loop and closes the
// board. Does nothing on platforms without these signals.
class QuitSignalHandler : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignalHandler(QObject *parent = nullptr);
    ~QuitSignalHandler() override;

private:
    void handleSignalByte();

    QSocketNotifier *m_notifier = nullptr;
};
