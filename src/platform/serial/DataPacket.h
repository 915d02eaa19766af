#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>

class ComPort;

// Cuts what a port receives into packets: the text between the start string and the stop
// string, both left out. An empty start string makes every received text the start of a
// packet; an empty stop string hands over what arrived as it arrived. Bytes arrive in any
// grouping (one at a time, several packets at once, a packet split across reads); each
// packet is handed over whole, in order, once.
//
// Packets are handed over from the event loop, never from inside the port's read: a handler
// that shows a message box runs a modal loop, and the port must keep reading meanwhile (a
// serial port does not announce new bytes again while its read is still running). Packets
// that arrive while a handler runs are handed over one by one as soon as it returns.
class DataPacket : public QObject
{
    Q_OBJECT
public:
    // A line that never brings its stop string is dropped past `maximumSize`, and the rest of
    // it up to its stop string or a pause; with a `lineGap`, a line begun and left without its
    // stop string for that long is dropped too. Each dropped line is reported once.
    static constexpr qsizetype defaultMaximumSize = 64 * 1024;

    explicit DataPacket(QObject *parent = nullptr);

    void setComPort(ComPort *port);
    ComPort *comPort() const { return m_port; }

    QByteArray startString;
    QByteArray stopString;
    qsizetype maximumSize = defaultMaximumSize;
    // No pause ends a line when 0.
    std::chrono::milliseconds lineGap{0};

    // Takes received bytes; every packet they complete is handed over from the event loop.
    void feed(const QByteArray &bytes);
    // Forgets a packet begun but not ended.
    void reset();
    // Forgets the packets not yet handed over and a packet begun; the number of packets
    // forgotten.
    qsizetype discardWaiting();

signals:
    // The packet's bytes, one character each.
    void packet(const QString &text);
    // A line was dropped: longer than `maximumSize`, or left unended for `lineGap`.
    void dropped();

private:
    void handOver();
    bool takePacket(QByteArray &packet);
    // Drops the line being read and what follows of it up to its stop string or a pause.
    void dropOverlongLine();
    void endPause();
    // Whether `m_buffer` still holds the rest of a dropped line; leaves what follows it.
    bool skipDroppedLine();

    QPointer<ComPort> m_port;
    QByteArray m_buffer;
    QStringList m_waiting;
    bool m_started = false;
    bool m_skipping = false;
    QTimer m_pause;
    bool m_handing = false;
    bool m_handOverQueued = false;
};
