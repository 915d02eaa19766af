#pragma once

#include "devices/Rotinas.h"

#include <QObject>
#include <QTimer>

#include <functional>

class DataPacket;
class QWidget;

// A window's barcode reader on a serial port: each code read (the text up to CR LF,
// whatever the settings say) reaches `onCode` through the event guard, and the user can set
// the port up by hand. A reader that goes away is reported and reopened by itself once its
// device is back, for as long as the window keeps the reader.
class ReaderPort : public QObject
{
public:
    ReaderPort(ComPort &port, DataPacket &packet, QWidget *window, std::function<void(const QString &)> onCode);

    // Opens the port with the workstation's reader settings when its reader is a serial one.
    void configure(const TParametrizacaoPeriferico &settings);
    // The port's own set-up dialog; the settings are stored in PORT.INI and the port reopened.
    void editSettings(const TParametrizacaoPeriferico &settings);
    // Stores the settings of an open port and closes it. Labels read but not handled yet are
    // not handled any more (the window no longer takes them): the user is told how many, to
    // scan them again.
    void close();
    // Is the reader waiting for its device to come back?
    bool isReconnecting() const { return m_reconnection.isActive(); }

private:
    void onLost();
    void reconnect();

    ComPort &m_port;
    DataPacket &m_packet;
    QWidget *m_window;
    // Looks for the device of a reader that went away.
    QTimer m_reconnection;
};
