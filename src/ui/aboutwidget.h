#pragma once

#include <QDialog>

namespace Ui {
class FormAboutWidget;
}

// The About dialog: the title with the version, the build line and the
// evaluation disclaimer beside the maker's logo.
class AboutWidget : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWidget(QWidget *parent);
    ~AboutWidget() override;

private slots:
    void handleBtnExit();

private:
    Ui::FormAboutWidget *const ui;
};
