#include "ui/devicestatuswidget.h"

namespace {

// Sets the text and, in colour mode, paints the label by its status; any
// status other than the two known ones keeps the colour it had.
void showStatus(QLabel *label, bool colorMode, AbstractComService::STATUS status, const QString &msg)
{
    label->setText(msg);
    if (!colorMode)
        return;
    switch (status) {
    case AbstractComService::CONNECTED:
        label->setStyleSheet(QStringLiteral("background: #e6ffcc"));
        break;
    case AbstractComService::DISCONNECTED:
        label->setStyleSheet(QStringLiteral("background: #ffb3b3"));
        break;
    }
}

} // namespace

DeviceStatusWidget::DeviceStatusWidget(QWidget *parent)
    : QWidget(parent)
{
    ui.setupUi(this);
    setProbeStatus(AbstractComService::DISCONNECTED, QStringLiteral("Disconnected"));
    setDeviceStatus(AbstractComService::DISCONNECTED, QString());
}

void DeviceStatusWidget::setProbeStatus(AbstractComService::STATUS status, QString msg)
{
    showStatus(ui.labelProbeConnectionStatus, m_colorMode, status, msg);
}

void DeviceStatusWidget::setDeviceStatus(AbstractComService::STATUS status, QString msg)
{
    showStatus(ui.labelDeviceConnectionStatus, m_colorMode, status, msg);
}

void DeviceStatusWidget::setColorMode(bool enabled)
{
    m_colorMode = enabled;
}
