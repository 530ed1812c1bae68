/*
 * Sets up the About dialog from its generated form, fills the title, build line and disclaimer
 * labels from the application texts, and closes the dialog when Exit is released. The form object
 * is allocated in the initialiser list and freed in the destructor.
 */
#include "ui/aboutwidget.h"

#include "app/appinfo.h"

#include "ui_aboutwidget.h"

AboutWidget::AboutWidget(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::FormAboutWidget)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("About"));
    connect(ui->btnExit, &QPushButton::released, this, &AboutWidget::handleBtnExit);
    ui->labelCompilerInfo->setText(QStringLiteral("Base on Qt ") + APP_QT_VERSION + QStringLiteral(" (")
                                   + APP_COMPILER + QLatin1Char(' ') + APP_PLATFORM + QStringLiteral(" Build)"));
    ui->labelEvaluationInfo->setText(APP_DISCLAIMER);
    ui->labelTitle->setText(APP_TITLE + QLatin1Char(' ') + APP_VERSION);
}

AboutWidget::~AboutWidget()
{
    // setupUi parents the form's widgets to the dialog, so Qt frees them; only the form object
    // itself is deleted here.
    delete ui;
}

// Closing a dialog in its modal loop rejects it, so the loop returns.
void AboutWidget::handleBtnExit()
{
    close();
}
