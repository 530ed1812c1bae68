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
    // Catches the signals from now on, for the rest of the process, also
    // before the application object exists: a signal that comes while the
    // window is built is kept, and quits the event loop once the loop runs
    // under a handler. The default action, which kills the process, is never
    // put back, so a signal during the teardown after the loop, or after this
    // object is gone, is only kept and the program still ends as it would.
    static void catchSignals();

    // Needs the application object. Catches the signals unless that is done.
    explicit QuitSignalHandler(QObject *parent = nullptr);
    // Stops quitting the loop on a signal; the signals stay caught.
    ~QuitSignalHandler() override;

private:
    void handleSignalByte();

    QSocketNotifier *m_notifier = nullptr;
};
