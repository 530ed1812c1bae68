#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class AbstractComService;
class ScriptCommand;

// Runs a script against the chip on a thread of its own: once, or in a loop
// with a 1000 ms pause after every pass. One executor serves one run or step.
class ScriptExecutor : public QThread
{
    Q_OBJECT

public:
    // A negative loop count counts as 0, no limit.
    ScriptExecutor(const QString &script, int loopCount);

    // Set before the start for a looping run; cleared from the GUI thread to
    // end it after the pass or pause under way.
    void setLoop(bool loop);
    bool isLooping() const;
    // Ends a looping run as setLoop(false) does, but without waiting out the
    // pause: the pass under way still ends, the pause ends at once.
    void cancel();
    // Set before the start. Lets tests lengthen the pause after a pass
    // beyond any wait of theirs; the application keeps the 1000 ms.
    void setPassPause(int ms);
    // Set before the start: how long a line waits for the device lock while
    // a board is open, about one poll period by default. 0 makes a busy lock
    // skip the line at once, as a step needs: the GUI thread, which may hold
    // the lock, waits for the step's thread.
    void setLockWait(int ms);

    // Runs the line at the current index; false at the end of the script and
    // after an error line.
    bool step();
    void execute(ScriptCommand &command);
    void doRead(AbstractComService *service, ScriptCommand &command);
    void doWrite(AbstractComService *service, ScriptCommand &command);

signals:
    // Emitted once, as the last thing the thread does.
    void completed();
    void outputMessage(QString text);

protected:
    void run() override;

private:
    // The pause after a pass of a looping run; cancel() cuts it short.
    void pause();
    // Takes the device lock for one line, waiting for it while the board is
    // open; cancel() ends the wait.
    bool lockForLine(AbstractComService *service);

    QString m_script;
    QStringList m_lines;
    int m_currentLine = 0;
    // Number of passes of a looping run, 0 for no limit.
    int m_loopCount = 0;
    std::atomic<bool> m_loop{false};
    std::chrono::milliseconds m_passPause;
    int m_lockWaitMs;
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseEnd;
    // Set under m_pauseMutex; read without it by the wait for the lock.
    std::atomic<bool> m_cancelled{false};
    // The transport whose lock a line waits for, so that cancel() can wake
    // it; guarded by m_pauseMutex.
    AbstractComService *m_lockWaitService = nullptr;
};
