#pragma once

#include "benchsupport.h"
#include "ui/devicemodel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

// What the benchmarks of the whole window share: the Script console's lines,
// a script of reads, and the wait for the end of a poll tick.

inline int shownLines(const QTextBrowser &console)
{
    return console.document()->isEmpty() ? 0 : console.document()->blockCount();
}

// `count` one-byte reads of slave 0x50: of registers 0x01, 0x02 and on when
// `counting`, else all of register 0x01.
inline QString scriptOfReads(int count, bool counting)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("r 0, 0x50, 1, 0x%1").arg(counting ? i + 1 : 1, 2, 16, QLatin1Char('0'));
    return lines.join(QLatin1Char('\n'));
}

// Runs the event loop until the next poll tick has made its exchanges; false
// when none comes.
inline bool waitForTick(DeviceModel &device)
{
    bool ticked = false;
    // Connected after the pages and the status panel: it runs once their
    // exchanges are done.
    const QMetaObject::Connection tick =
        QObject::connect(device.pollTimer(), &QTimer::timeout, [&ticked] { ticked = true; });
    const bool afterTick = waitFor([&ticked] { return ticked; }, 5000);
    QObject::disconnect(tick);
    return afterTick;
}
