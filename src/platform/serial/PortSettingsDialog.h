#pragma once

#include "platform/serial/ComPort.h"

#include <QDialog>

class QComboBox;

// Lets the user change a port's settings: port, speed, data bits, stop bits, parity and
// flow control.
class PortSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PortSettingsDialog(const SerialSettings &settings, QWidget *parent = nullptr);

    SerialSettings settings() const;

    // Shows the dialog for the port; true (and the port's settings changed) on OK.
    static bool edit(ComPort &port, QWidget *parent = nullptr);

    QComboBox *port;
    QComboBox *baudRate;
    QComboBox *dataBits;
    QComboBox *stopBits;
    QComboBox *parity;
    QComboBox *flowControl;
};
