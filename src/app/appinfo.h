#pragma once

// The application's fixed texts: the chip's name and description, the
// version, the window title, the disclaimer and the pieces of the About
// dialog's build line. Header-only, so that the ui library can show them
// without linking the application.

#include <QString>
#include <QtGlobal>

// The build line tells the truth about this build: the Qt it was compiled
// against, the compiler that compiled it and the platform it targets.
#define DMRX318_STRINGIFY2(x) #x
#define DMRX318_STRINGIFY(x) DMRX318_STRINGIFY2(x)
#if defined(__clang__)
#define DMRX318_COMPILER_NAME "Clang " DMRX318_STRINGIFY(__clang_major__) "." \
    DMRX318_STRINGIFY(__clang_minor__) "." DMRX318_STRINGIFY(__clang_patchlevel__)
#elif defined(__MINGW32__)
#define DMRX318_COMPILER_NAME "MINGW " DMRX318_STRINGIFY(__GNUC__) "." \
    DMRX318_STRINGIFY(__GNUC_MINOR__) "." DMRX318_STRINGIFY(__GNUC_PATCHLEVEL__)
#elif defined(__GNUC__)
#define DMRX318_COMPILER_NAME "GCC " DMRX318_STRINGIFY(__GNUC__) "." \
    DMRX318_STRINGIFY(__GNUC_MINOR__) "." DMRX318_STRINGIFY(__GNUC_PATCHLEVEL__)
#elif defined(_MSC_VER)
#define DMRX318_COMPILER_NAME "MSVC " DMRX318_STRINGIFY(_MSC_VER)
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
