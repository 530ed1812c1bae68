#pragma once

#include "ui_aboutwidget.h"

#include <QDialog>

// The About dialog: the title with the version, the build line and the
// evaluation disclaimer beside the maker's logo.
class AboutWidget : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWidget(QWidget *parent);

private slots:
    void handleBtnExit();

private:
    Ui_FormAboutWidget ui;
};
