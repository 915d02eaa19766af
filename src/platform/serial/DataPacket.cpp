#include "platform/serial/DataPacket.h"

#include "platform/serial/ComPort.h"

DataPacket::DataPacket(QObject *parent) : QObject(parent)
{
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &DataPacket::endPause);
}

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
    m_skipping = false;
    m_pause.stop();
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
    while (!skipDroppedLine() && takePacket(packet))
        m_waiting.append(QString::fromLatin1(packet));
    if (lineGap.count() > 0 && (m_skipping || (m_started && !m_buffer.isEmpty())))
        m_pause.start(lineGap);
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
            dropOverlongLine();
        return false;
    }
    packet = m_buffer.left(stop);
    m_buffer.remove(0, stop + stopString.size());
    m_started = false;
    return true;
}

void DataPacket::dropOverlongLine()
{
    // The tail of the line is kept: the stop string may have begun in it.
    m_buffer = m_buffer.right(stopString.size() - 1);
    m_started = false;
    m_skipping = true;
    emit dropped();
}

bool DataPacket::skipDroppedLine()
{
    if (!m_skipping)
        return false;
    const qsizetype stop = m_buffer.indexOf(stopString);
    if (stop < 0) {
        m_buffer = m_buffer.right(stopString.size() - 1);
        return true;
    }
    m_buffer.remove(0, stop + stopString.size());
    m_skipping = false;
    return false;
}

// A reader sends a label in one burst: after a pause, what was left without its stop string
// is no part of the next label.
void DataPacket::endPause()
{
    const bool unended = !m_skipping && m_started && !m_buffer.isEmpty();
    m_buffer.clear();
    m_started = false;
    m_skipping = false;
    if (unended)
        emit dropped();
}
