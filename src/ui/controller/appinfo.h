#pragma once

// The application's fixed texts: the chip's name and description, the
// version, the window title, the disclaimer and the pieces of the About
// dialog's build line. Header-only and kept with the widgets that show them,
// so that main, the device controller and the About dialog read one set.

#include <QString>
#include <QtGlobal>

// The build line tells the truth about this build: the Qt it was compiled
// against, the compiler that compiled it (its name only: the About dialog's
// fixed width leaves no room for a version) and the platform it targets.
#if defined(__clang__)
#define DMRX318_COMPILER_NAME "Clang"
#elif defined(__MINGW32__)
#define DMRX318_COMPILER_NAME "MINGW"
#elif defined(__GNUC__)
#define DMRX318_COMPILER_NAME "GCC"
#elif defined(_MSC_VER)
#define DMRX318_COMPILER_NAME "MSVC"
#else
#define DMRX318_COMPILER_NAME "unknown compiler"
#endif

#if defined(Q_OS_WIN)
#define DMRX318_PLATFORM_NAME "Windows"
#elif defined(Q_OS_MACOS)
#define DMRX318_PLATFORM_NAME "macOS"
#elif defined(Q_OS_LINUX)
#define DMRX318_PLATFORM_NAME "Linux"
#elif defined(Q_OS_UNIX)
#define DMRX318_PLATFORM_NAME "Unix"
#else
#define DMRX318_PLATFORM_NAME "unknown platform"
#endif

// Inline variables defined in this order are initialised in this order, so
// the composed texts may use the ones above them.
inline const QString APP_DEVICE_NAME = QStringLiteral("DMRX318");
inline const QString APP_DEVICE_DESCRIPTION =
    QStringLiteral("USB Type-C High Voltage Protection Switch with Moisture Detection");
inline const QString APP_VERSION = QStringLiteral("%1.%2.%3").arg(1).arg(0).arg(0);
inline const QString APP_TITLE = APP_DEVICE_NAME + QStringLiteral(" Zelmar Evaluation");
inline const QString APP_DISCLAIMER = QStringLiteral("The program is provided AS IS for evaluation of the ")
                                      + APP_DEVICE_NAME + QLatin1Char(' ') + APP_DEVICE_DESCRIPTION
                                      + QLatin1Char('.');
inline const QString APP_QT_VERSION = QStringLiteral(QT_VERSION_STR);
inline const QString APP_COMPILER = QStringLiteral(DMRX318_COMPILER_NAME);
inline const QString APP_PLATFORM = QStringLiteral(DMRX318_PLATFORM_NAME);

// Kept with the set; nothing shows them.
inline const QString APP_COPYRIGHT = QStringLiteral("Halvern Semiconductor 2017");
inline const QString APP_BOARD_MCU = QStringLiteral("ARM STM32F072");
inline const QString APP_FIRMWARE_VERSION = QStringLiteral("0.0");
inline const QString APP_BOARD_VERSION = QStringLiteral("%1.%2.%3").arg(0).arg(2).arg(1);
