#pragma once

#include "ui_mainwindow.h"

#include <QList>
#include <QMainWindow>

class AbstractDevice;

// The one top-level window: a frame that the device fills with its header,
// its strip above the pages, its status-bar widget, its menus and its pages.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent);

    // Called once; the device is a child of the window and stays outside every layout.
    void setDevice(AbstractDevice *device);
    void insertTabs(QList<QWidget *> &pages);

private slots:
    void handleTabChanged(int index);

private:
    // Puts the widget in the frame's place and stretch; returns false for no widget.
    bool replaceFrame(QFrame *frame, QWidget *widget);

    Ui_FormMainWindow ui;
    AbstractDevice *m_device = nullptr;
};
