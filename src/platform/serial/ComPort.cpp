#include "platform/serial/ComPort.h"

#include <QSettings>

#include <sys/file.h>

namespace {

const QString group = QStringLiteral("ComPort");

} // namespace

ComPort::ComPort(QObject *parent) : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &ComPort::readAvailable);
    connect(&m_port, &QSerialPort::errorOccurred, this, &ComPort::onError);
}

ComPort::~ComPort() = default;

void ComPort::open()
{
    if (beforeOpen)
        beforeOpen();
    close();
    const QString device = deviceOf ? deviceOf(m_settings.portName) : m_settings.portName;
    m_port.setPortName(device);
    // Set before opening, the settings are applied by the opening itself, which fails
    // when the device refuses one of them.
    m_port.setBaudRate(m_settings.baudRate);
    m_port.setDataBits(m_settings.dataBits);
    m_port.setParity(m_settings.parity);
    m_port.setStopBits(m_settings.stopBits);
    m_port.setFlowControl(m_settings.flowControl);
    if (!m_port.open(QIODevice::ReadWrite))
        throw SerialError(QStringLiteral("%1: %2").arg(device, m_port.errorString()).toStdString());
    // The lock tells SerialDevice::availability (here and in other programs) that the device
    // is taken, even for users whom the terminal's exclusive mode does not stop.
    if (::flock(int(m_port.handle()), LOCK_EX | LOCK_NB) != 0) {
        m_port.close();
        throw SerialError(QStringLiteral("%1: in use").arg(device).toStdString());
    }
}

void ComPort::close()
{
    if (m_port.isOpen())
        m_port.close();
}

bool ComPort::isOpen() const { return m_port.isOpen(); }

void ComPort::clearBuffers()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::AllDirections);
}

void ComPort::readAvailable()
{
    const QByteArray bytes = m_port.readAll();
    if (!bytes.isEmpty())
        emit received(bytes);
}

void ComPort::onError(QSerialPort::SerialPortError error)
{
    // A device that is gone fails every read: the port cannot be used any more.
    const bool deviceGone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    if (!deviceGone || !m_port.isOpen())
        return;
    const QString reason = m_port.errorString();
    m_port.close();
    emit lost(reason);
}

void ComPort::storeSettings(const QString &iniFile) const
{
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(group);
    ini.setValue(QStringLiteral("Port"), m_settings.portName);
    ini.setValue(QStringLiteral("BaudRate"), m_settings.baudRate);
    ini.setValue(QStringLiteral("DataBits"), int(m_settings.dataBits));
    ini.setValue(QStringLiteral("Parity"), int(m_settings.parity));
    ini.setValue(QStringLiteral("StopBits"), int(m_settings.stopBits));
    ini.setValue(QStringLiteral("FlowControl"), int(m_settings.flowControl));
    ini.endGroup();
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw SerialError(QStringLiteral("%1: cannot be written").arg(iniFile).toStdString());
}

void ComPort::loadSettings(const QString &iniFile)
{
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(group);
    SerialSettings &s = m_settings;
    s.portName = ini.value(QStringLiteral("Port"), s.portName).toString();
    s.baudRate = ini.value(QStringLiteral("BaudRate"), s.baudRate).toInt();
    s.dataBits = QSerialPort::DataBits(ini.value(QStringLiteral("DataBits"), int(s.dataBits)).toInt());
    s.parity = QSerialPort::Parity(ini.value(QStringLiteral("Parity"), int(s.parity)).toInt());
    s.stopBits = QSerialPort::StopBits(ini.value(QStringLiteral("StopBits"), int(s.stopBits)).toInt());
    s.flowControl = QSerialPort::FlowControl(ini.value(QStringLiteral("FlowControl"), int(s.flowControl)).toInt());
}
