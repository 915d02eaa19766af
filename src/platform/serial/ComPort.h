#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <functional>
#include <stdexcept>

// How a serial port talks: the line settings and the port's name. The name is what the
// settings hold (a workstation's "COM1" or a device path); the owner of the port says which
// device it stands for (ComPort::deviceOf).
struct SerialSettings
{
    QString portName = QStringLiteral("COM1");
    qint32 baudRate = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::HardwareControl;

    bool operator==(const SerialSettings &) const = default;
};

// A port that cannot be opened or refuses its settings.
class SerialError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One serial port: settings, open and close, received bytes as they come. A device that
// goes away while open (a USB reader unplugged) closes the port and is reported once.
class ComPort : public QObject
{
    Q_OBJECT
public:
    explicit ComPort(QObject *parent = nullptr);
    ~ComPort() override;

    const SerialSettings &settings() const { return m_settings; }
    // Takes effect at the next opening.
    void setSettings(const SerialSettings &settings) { m_settings = settings; }
    QString portName() const { return m_settings.portName; }
    void setPortName(const QString &name) { m_settings.portName = name; }

    // Runs at every opening, before the device is opened.
    std::function<void()> beforeOpen;
    // The device file of a port name; the name itself unless the owner says otherwise.
    std::function<QString(const QString &)> deviceOf;

    // Opens the device with the settings; throws SerialError when it cannot.
    void open();
    void close();
    bool isOpen() const;
    // Drops whatever is waiting to be read or written.
    void clearBuffers();

    // The settings as an INI file keeps them, and back (missing keys keep their value).
    void storeSettings(const QString &iniFile) const;
    void loadSettings(const QString &iniFile);

signals:
    void received(const QByteArray &bytes);
    // The open device failed (removed, hung up); the port is closed by now.
    void lost(const QString &reason);

private:
    void readAvailable();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    SerialSettings m_settings;
};
