#include "platform/serial/DataPacket.h"

#include "platform/serial/ComPort.h"

DataPacket::DataPacket(QObject *parent) : QObject(parent) {}

void DataPacket::setComPort(ComPort *port)
{
    if (m_port)
        disconnect(m_port, nullptr, this, nullptr);
    m_port = port;
    reset();
    if (port)
        connect(port, &ComPort::received, this, &DataPacket::feed);
}

void DataPacket::reset()
{
    m_buffer.clear();
    m_started = false;
}

qsizetype DataPacket::discardWaiting()
{
    const qsizetype packets = m_waiting.size();
    m_waiting.clear();
    reset();
    return packets;
}

void DataPacket::feed(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    QByteArray packet;
    while (takePacket(packet))
        m_waiting.append(QString::fromLatin1(packet));
    // Packets that arrive while one is being handed over wait for the loop in handOver.
    if (m_waiting.isEmpty() || m_handing || m_handOverQueued)
        return;
    m_handOverQueued = true;
    QMetaObject::invokeMethod(this, &DataPacket::handOver, Qt::QueuedConnection);
}

void DataPacket::handOver()
{
    m_handOverQueued = false;
    m_handing = true;
    struct Handing
    {
        bool &flag;
        ~Handing() { flag = false; }
    } handing{m_handing};
    while (!m_waiting.isEmpty())
        emit packet(m_waiting.takeFirst());
}

bool DataPacket::takePacket(QByteArray &packet)
{
    if (!m_started) {
        if (startString.isEmpty()) {
            m_started = !m_buffer.isEmpty();
        } else {
            const qsizetype start = m_buffer.indexOf(startString);
            if (start < 0) {
                // Keep only what may still become the start string.
                m_buffer = m_buffer.right(startString.size() - 1);
                return false;
            }
            m_buffer.remove(0, start + startString.size());
            m_started = true;
        }
        if (!m_started)
            return false;
    }
    if (stopString.isEmpty()) {
        if (m_buffer.isEmpty())
            return false;
        packet = std::exchange(m_buffer, {});
        m_started = false;
        return true;
    }
    const qsizetype stop = m_buffer.indexOf(stopString);
    if (stop < 0) {
        if (m_buffer.size() > maximumSize)
            reset();
        return false;
    }
    packet = m_buffer.left(stop);
    m_buffer.remove(0, stop + stopString.size());
    m_started = false;
    return true;
}
