#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class ComPort;

// Cuts what a port receives into packets: the text between the start string and the stop
// string, both left out. An empty start string makes every received text the start of a
// packet; an empty stop string hands over what arrived as it arrived. Bytes arrive in any
// grouping (one at a time, several packets at once, a packet split across reads); each
// packet is handed over whole, in order, once. A handler that processes events (a message
// box) while a packet is handed over gets the next packet only after it returns.
class DataPacket : public QObject
{
    Q_OBJECT
public:
    // A line that never brings its stop string is dropped past this size.
    static constexpr qsizetype maximumSize = 64 * 1024;

    explicit DataPacket(QObject *parent = nullptr);

    void setComPort(ComPort *port);
    ComPort *comPort() const { return m_port; }

    QByteArray startString;
    QByteArray stopString;

    // Takes received bytes and hands over every packet they complete.
    void feed(const QByteArray &bytes);
    // Forgets a packet begun but not ended.
    void reset();

signals:
    // The packet's bytes, one character each.
    void packet(const QString &text);

private:
    bool takePacket(QByteArray &packet);

    QPointer<ComPort> m_port;
    QByteArray m_buffer;
    bool m_started = false;
    bool m_handing = false;
};
