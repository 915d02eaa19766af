#include "devices/ReaderPort.h"

#include "platform/serial/DataPacket.h"
#include "platform/serial/PortSettingsDialog.h"
#include "platform/ui/Abort.h"
#include "platform/ui/EventGuard.h"

#include <QWidget>

namespace {

bool serialReader(const TParametrizacaoPeriferico &settings) { return settings.TipoLeitor == QLatin1String("S"); }

} // namespace

ReaderPort::ReaderPort(ComPort &port, DataPacket &packet, QWidget *window, std::function<void(const QString &)> onCode)
    : QObject(window),
      m_port(port),
      m_packet(packet),
      m_window(window)
{
    m_port.beforeOpen = [this] {
        // Readers end every code with CR LF, whatever the settings say, and send it in one
        // burst; no label the plant prints comes near a thousand characters.
        m_packet.stopString = QByteArrayLiteral("\r\n");
        m_packet.maximumSize = 1024;
        m_packet.lineGap = std::chrono::milliseconds(500);
    };
    m_packet.setComPort(&m_port);
    // Told from the event loop: a line is dropped from inside the port's read.
    connect(&m_packet, &DataPacket::dropped, this,
            [this] { QTimer::singleShot(0, this, [] { EventGuard::run([] { warnDiscardedReading(); }); }); });
    connect(&m_packet, &DataPacket::packet, window,
            [onCode = std::move(onCode)](const QString &code) { EventGuard::run([&] { onCode(code); }); });
    EventGuard::connect(&m_port, &ComPort::lost, this, &ReaderPort::onLost);
    m_reconnection.setInterval(1000);
    EventGuard::connect(&m_reconnection, &QTimer::timeout, this, &ReaderPort::reconnect);
}

void ReaderPort::configure(const TParametrizacaoPeriferico &settings)
{
    close();
    if (serialReader(settings))
        ConfiguraPortaLeitor(m_port, m_packet, settings);
}

void ReaderPort::editSettings(const TParametrizacaoPeriferico &settings)
{
    if (!serialReader(settings))
        return;
    m_reconnection.stop();
    m_port.close();
    PortSettingsDialog::edit(m_port, m_window);
    GravaConfiguracaoPorta(m_port, QString(), QStringLiteral("PORT.INI"));
    try {
        m_port.open();
    } catch (const SerialError &) {
        AvisaPortaIndisponivel(m_port.portName(), portAvailability(m_port.portName()));
        abortSilently();
    }
    m_port.clearBuffers();
}

void ReaderPort::close()
{
    m_reconnection.stop();
    FechaPorta(m_port);
    if (const qsizetype unread = m_packet.discardWaiting())
        warnUnreadLabels(unread);
}

void ReaderPort::onLost()
{
    m_reconnection.start();
    // Told from the event loop: the port reports the loss from inside its own read, and may
    // be reopened while the message is up.
    QTimer::singleShot(0, this, [name = m_port.portName()] { EventGuard::run([&] { warnReaderUnplugged(name); }); });
}

void ReaderPort::reconnect()
{
    if (!PortaSerialExiste(m_port.portName()))
        return;
    try {
        m_port.open();
        m_reconnection.stop();
    } catch (const SerialError &) {
        // Back but not ready yet (still being set up by the system): the next look tries again.
    }
}
