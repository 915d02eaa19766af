#include "platform/serial/PortSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSerialPortInfo>

namespace {

template <typename T>
QComboBox *choices(QWidget *parent, const QString &name, const QList<std::pair<QString, T>> &items, T current)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const auto &[text, value] : items)
        combo->addItem(text, QVariant::fromValue(int(value)));
    combo->setCurrentIndex(std::max(0, combo->findData(int(current))));
    return combo;
}

template <typename T>
T chosen(const QComboBox *combo)
{
    return T(combo->currentData().toInt());
}

} // namespace

PortSettingsDialog::PortSettingsDialog(const SerialSettings &settings, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PortSettingsDialog"));
    setWindowTitle(QStringLiteral("Porta Serial"));
    port = new QComboBox(this);
    port->setObjectName(QStringLiteral("port"));
    port->setEditable(true);
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        port->addItem(info.systemLocation());
    port->setCurrentText(settings.portName);

    baudRate = new QComboBox(this);
    baudRate->setObjectName(QStringLiteral("baudRate"));
    baudRate->setEditable(true);
    for (const qint32 rate : QSerialPortInfo::standardBaudRates())
        baudRate->addItem(QString::number(rate));
    baudRate->setCurrentText(QString::number(settings.baudRate));

    dataBits = choices<QSerialPort::DataBits>(
        this, QStringLiteral("dataBits"),
        {{"5", QSerialPort::Data5}, {"6", QSerialPort::Data6}, {"7", QSerialPort::Data7}, {"8", QSerialPort::Data8}},
        settings.dataBits);
    stopBits = choices<QSerialPort::StopBits>(
        this, QStringLiteral("stopBits"),
        {{"1", QSerialPort::OneStop}, {"1,5", QSerialPort::OneAndHalfStop}, {"2", QSerialPort::TwoStop}},
        settings.stopBits);
    parity = choices<QSerialPort::Parity>(this, QStringLiteral("parity"),
                                          {{QStringLiteral("Nenhuma"), QSerialPort::NoParity},
                                           {QStringLiteral("Par"), QSerialPort::EvenParity},
                                           {QStringLiteral("Ímpar"), QSerialPort::OddParity},
                                           {QStringLiteral("Marca"), QSerialPort::MarkParity},
                                           {QStringLiteral("Espaço"), QSerialPort::SpaceParity}},
                                          settings.parity);
    flowControl = choices<QSerialPort::FlowControl>(this, QStringLiteral("flowControl"),
                                                    {{QStringLiteral("Nenhum"), QSerialPort::NoFlowControl},
                                                     {QStringLiteral("Hardware"), QSerialPort::HardwareControl},
                                                     {QStringLiteral("Software"), QSerialPort::SoftwareControl}},
                                                    settings.flowControl);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Porta"), port);
    form->addRow(QStringLiteral("Velocidade"), baudRate);
    form->addRow(QStringLiteral("Bits de dados"), dataBits);
    form->addRow(QStringLiteral("Bits de parada"), stopBits);
    form->addRow(QStringLiteral("Paridade"), parity);
    form->addRow(QStringLiteral("Controle de fluxo"), flowControl);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

SerialSettings PortSettingsDialog::settings() const
{
    SerialSettings result;
    result.portName = port->currentText().trimmed();
    bool isNumber = false;
    const int rate = baudRate->currentText().toInt(&isNumber);
    result.baudRate = isNumber && rate > 0 ? rate : 9600;
    result.dataBits = chosen<QSerialPort::DataBits>(dataBits);
    result.stopBits = chosen<QSerialPort::StopBits>(stopBits);
    result.parity = chosen<QSerialPort::Parity>(parity);
    result.flowControl = chosen<QSerialPort::FlowControl>(flowControl);
    return result;
}

bool PortSettingsDialog::edit(ComPort &port, QWidget *parent)
{
    PortSettingsDialog dialog(port.settings(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    port.setSettings(dialog.settings());
    return true;
}
