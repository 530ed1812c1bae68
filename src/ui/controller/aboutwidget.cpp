/*
 * Sets up the About dialog with its generated form held by value, so no destructor is needed. It
 * fills the labels from the appinfo texts and closes the dialog when Exit is released.
 */
#include "ui/controller/aboutwidget.h"

#include "ui/controller/appinfo.h"

AboutWidget::AboutWidget(QWidget *parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setWindowTitle(QStringLiteral("About"));
    connect(ui.btnExit, &QPushButton::released, this, &AboutWidget::handleBtnExit);
    // With Clang on macOS this reads "Base on Qt " followed by QT_VERSION_STR and " (Clang macOS
    // Build)".
    ui.labelCompilerInfo->setText(QStringLiteral("Base on Qt ") + APP_QT_VERSION + QStringLiteral(" (")
                                  + APP_COMPILER + QLatin1Char(' ') + APP_PLATFORM + QStringLiteral(" Build)"));
    ui.labelEvaluationInfo->setText(APP_DISCLAIMER);
    // The title is APP_TITLE, a blank and "1.0.0".
    ui.labelTitle->setText(APP_TITLE + QLatin1Char(' ') + APP_VERSION);
}

// Closing a dialog in its modal loop rejects it, so the loop returns.
void AboutWidget::handleBtnExit()
{
    close();
}
