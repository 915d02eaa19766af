// The serial port and its packet framing, over real pseudo-terminals.

#include "platform/serial/ComPort.h"
#include "platform/serial/DataPacket.h"
#include "platform/serial/PortSettingsDialog.h"
#include "platform/serial/SerialDevice.h"

#include "PseudoTerminal.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <cerrno>

using Chunks = QList<QByteArray>;
using Availability = SerialDevice::Availability;
// Data columns keep their cells in the metatype system, so the enum is declared to it before the
// first addColumn<Availability>, and at global scope, where the macro has to stand.
Q_DECLARE_METATYPE(Availability)

class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds the tests through the meta-object: it runs these slots in the order declared,
    // and calls a slot ending in _data first to fill the table whose rows the slot of the same
    // name then goes through.
    void packetsWhateverTheGrouping_data();
    void packetsWhateverTheGrouping();
    void packetsReadWhileAMessageIsUpFollowIt();
    void overlongLineIsDropped();
    void aLineLeftUnendedIsDroppedOnceAndTheNextLabelRead_data();
    void aLineLeftUnendedIsDroppedOnceAndTheNextLabelRead();
    void packetsTravelOverThePseudoTerminal_data();
    void packetsTravelOverThePseudoTerminal();
    void burstLosesNothing();
    void missingDeviceCannotBeOpened();
    void deviceHeldByAPortIsInUse();
    void openErrorsNameTheCause_data();
    void openErrorsNameTheCause();
    void deviceTheUserMayNotOpenIsNotAllowed();
    void hangUpClosesThePortOnce();
    void beforeOpenRunsAtEveryOpening();
    void settingsSurviveTheIniFile();
    void settingsDialogReturnsTheChoice();

private:
    // Fields not set here keep the defaults of SerialSettings, so those defaults must stay ones
    // that a pseudo-terminal accepts.
    static SerialSettings ptySettings(const QString &device)
    {
        // Pseudo-terminals take 8 data bits without parity or flow control.
        SerialSettings settings;
        settings.portName = device;
        settings.flowControl = QSerialPort::NoFlowControl;
        return settings;
    }

    // A reader on a pseudo-terminal and the packets the port hands over, split at CR LF.
    struct ReaderLine
    {
        // Framing and collector are connected before the port opens, so the first bytes to arrive
        // already find them in place. open() throws when it fails, so a ReaderLine that has been
        // built holds an open port.
        ReaderLine()
        {
            port.setSettings(ptySettings(reader.devicePath()));
            packets.stopString = "\r\n";
            packets.setComPort(&port);
            QObject::connect(&packets, &DataPacket::packet, [this](const QString &text) { received.append(text); });
            port.open();
        }

        // The order of the members matters: they are built top down and destroyed bottom up, so
        // the pseudo-terminal exists before its path is asked for and outlives the port that
        // opened it.
        PseudoTerminal reader;
        ComPort port;
        DataPacket packets;
        QStringList received;
    };
};

void TestSerialPort::packetsWhateverTheGrouping_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("stop");
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("expected");

    const QByteArray crlf("\r\n");
    // Ten chunks of one byte each, so packet text and CR LF alike are cut at every possible place.
    Chunks oneByOne;
    for (const char c : QByteArray("ABC\r\nDEF\r\n"))
        oneByOne.append(QByteArray(1, c));
    QTest::newRow("one byte at a time") << QByteArray() << crlf << oneByOne << QStringList{"ABC", "DEF"};
    QTest::newRow("several packets in one read")
        << QByteArray() << crlf << Chunks{"111\r\n222\r\n333\r\n"} << QStringList{"111", "222", "333"};
    // After the second chunk the text is 1234 and a CR, which ends nothing yet. The LF opening the
    // third chunk completes the stop string, and the rest of that chunk gives 56.
    QTest::newRow("stop string split across reads")
        << QByteArray() << crlf << Chunks{"12", "34\r", "\n56\r\n"} << QStringList{"1234", "56"};
    // The 34 has no stop string behind it and so must be held back.
    QTest::newRow("packet unfinished") << QByteArray() << crlf << Chunks{"12\r\n34"} << QStringList{"12"};
    // A stop string with nothing ahead of it still makes a packet, one with empty text.
    QTest::newRow("empty packet") << QByteArray() << crlf << Chunks{"\r\n"} << QStringList{""};
    QTest::newRow("a lone carriage return belongs to the packet")
        << QByteArray() << crlf << Chunks{"1\r2\r\n"} << QStringList{"1\r2"};
    // What stands between a stop string and the next start string belongs to no packet: xx and yy
    // vanish, and STX itself is not handed over either.
    QTest::newRow("start string: noise before it is dropped")
        << QByteArray("STX") << crlf << Chunks{"xxSTXabc\r\nyySTXdef\r\n"} << QStringList{"abc", "def"};
    // STX is spread over three chunks, so a search confined to one chunk would not find it.
    QTest::newRow("start string split across reads")
        << QByteArray("STX") << crlf << Chunks{"noiseS", "T", "Xabc\r", "\n"} << QStringList{"abc"};
    // Latin-1 maps each byte to the character of the same number, so 0xff arrives as U+00FF.
    // Decoded as UTF-8 that byte would be invalid and replaced.
    QTest::newRow("control characters and high bytes pass as they are")
        << QByteArray() << crlf << Chunks{QByteArray("\x01\x7f\xff\t", 4) + crlf}
        << QStringList{QString::fromLatin1("\x01\x7f\xff\t")};
    QTest::newRow("no stop string: each read is a packet")
        << QByteArray() << QByteArray() << Chunks{"ab", "cd"} << QStringList{"ab", "cd"};
}

// Calls feed() directly, without port or device, so the chunk limits are exactly those in the
// table.
void TestSerialPort::packetsWhateverTheGrouping()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, stop);
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, expected);
    DataPacket packets;
    packets.startString = start;
    packets.stopString = stop;
    QStringList received;
    connect(&packets, &DataPacket::packet, this, [&](const QString &text) { received.append(text); });
    for (const QByteArray &chunk : chunks)
        packets.feed(chunk);
    // Polls with the event loop running, so packets delivered after feed() has returned count as
    // well.
    QTRY_COMPARE(received, expected);
}

// Each label's handler shows a real message box. Labels that arrive while it is up are read
// meanwhile and handled one by one, in order, as soon as it is answered: nothing more has to
// come down the line to release them.
void TestSerialPort::packetsReadWhileAMessageIsUpFollowIt()
{
    ReaderLine line;
    QByteArray arrived;
    // The raw bytes are collected beside the packets, so the clerk can tell that B and C have
    // reached the port while their packets are still held back.
    connect(&line.port, &ComPort::received, this, [&](const QByteArray &bytes) { arrived += bytes; });
    // Each handler logs its start as <X and its end as X>. A label handled inside another's
    // message box would show as <A followed by <B.
    QStringList handling;
    connect(&line.packets, &DataPacket::packet, this, [&](const QString &text) {
        handling.append(u'<' + text);
        QMessageBox message(QMessageBox::Warning, QStringLiteral("Leitor"), text);
        // The zero timer fires in the event loop that message.exec() starts, so B and C are sent
        // while the box for A is up.
        if (text == QLatin1String("A"))
            QTimer::singleShot(0, this, [&] { line.reader.send("B\r\nC\r\n"); });
        // The clerk answers the first message once the next labels have reached the port
        // (or, should they never, after a while, so that the check below fails).
        const QDeadlineTimer patience(5000);
        // Ticks inside the loop of message.exec(). The boxes for B and C are accepted at the first
        // tick; the one for A waits until the bytes end in C CR LF or the patience has run out.
        QTimer clerk;
        clerk.callOnTimeout([&] {
            if (text != QLatin1String("A") || arrived.endsWith("C\r\n") || patience.hasExpired())
                message.accept();
        });
        clerk.start(10);
        message.exec();
        handling.append(text + u'>');
    });
    line.reader.send("A\r\n");
    // Ten seconds outlast the clerk's five, so the handlers can still finish after the clerk has
    // given up waiting.
    QTRY_COMPARE_WITH_TIMEOUT(handling, QStringList({"<A", "A>", "<B", "B>", "<C", "C>"}), 10000);
}

// Keeps the default limit and line gap, unlike the table test below. Both chunks are fed without a
// pause, so it is the length alone that condemns the line.
void TestSerialPort::overlongLineIsDropped()
{
    DataPacket packets;
    packets.stopString = "\r\n";
    QStringList received;
    connect(&packets, &DataPacket::packet, this, [&](const QString &text) { received.append(text); });
    packets.feed(QByteArray(DataPacket::defaultMaximumSize + 1, 'x'));
    // The line goes on to its end: its tail is no label of its own.
    packets.feed("tail\r\nnext\r\n");
    QTRY_COMPARE(received, QStringList({"next"}));
}

// A device sending garbage without a line end, or a label cut short: the reader drops that
// line once and reads the next label, which comes after a pause. An empty chunk is a pause.
void TestSerialPort::aLineLeftUnendedIsDroppedOnceAndTheNextLabelRead_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("expected");
    // How often dropped() is due: 1 for a line given up, however many writes it came in, and 0
    // where all bytes end up in a label.
    QTest::addColumn<int>("drops");
    const QByteArray label = "20041000000020010125000101250\r\n";
    QTest::newRow("2,000 bytes without an end, a pause, a label")
        << Chunks{QByteArray(2000, 'x'), QByteArray(), label} << QStringList{"20041000000020010125000101250"} << 1;
    // Twenty writes of 100 bytes, each beyond the limit of 64 by itself. They form one line
    // without an end, so one drop is due and not twenty.
    QTest::newRow("garbage in many writes, a pause, a label")
        << (Chunks(20, QByteArray(100, '\x01')) << QByteArray() << label)
        << QStringList{"20041000000020010125000101250"} << 1;
    // Ten bytes stay well under the limit, so here it is the pause that ends the line. Without it
    // the pieces would join into one false label of 39 digits.
    QTest::newRow("a label cut short, a pause, the label again")
        << Chunks{"2004100000", QByteArray(), label} << QStringList{"20041000000020010125000101250"} << 1;
    QTest::newRow("a label split anywhere without a pause")
        << Chunks{"2004", "100000002001012500010125", "0\r", "\n"} << QStringList{"20041000000020010125000101250"} << 0;
}

void TestSerialPort::aLineLeftUnendedIsDroppedOnceAndTheNextLabelRead()
{
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, expected);
    QFETCH(int, drops);
    DataPacket packets;
    packets.stopString = "\r\n";
    // The label has 29 digits and takes 31 bytes with its CR LF, so it fits, while each write of
    // garbage is longer than 64.
    packets.maximumSize = 64;
    // The pauses below last 150 ms, almost four times this gap, which leaves a margin for slow
    // timers.
    packets.lineGap = std::chrono::milliseconds(40);
    QStringList received;
    int dropped = 0;
    connect(&packets, &DataPacket::packet, this, [&](const QString &text) { received.append(text); });
    connect(&packets, &DataPacket::dropped, this, [&] { ++dropped; });
    for (const QByteArray &chunk : chunks) {
        // qWait() keeps the event loop running during the pause, so that timers and queued signals
        // are served as they would be with a real device.
        if (chunk.isEmpty())
            QTest::qWait(150);
        else
            packets.feed(chunk);
    }
    QTRY_COMPARE(received, expected);
    // Waits past the line gap once more, so that a late second drop would still be counted before
    // the comparison.
    QTest::qWait(150);
    QCOMPARE(dropped, drops);
}

void TestSerialPort::packetsTravelOverThePseudoTerminal_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one packet") << Chunks{"0123456789\r\n"} << QStringList{"0123456789"};
    QTest::newRow("split across writes") << Chunks{"01234", "56789\r", "\n"} << QStringList{"0123456789"};
    QTest::newRow("merged in one write") << Chunks{"AAA\r\nBBB\r\nCCC\r\n"} << QStringList{"AAA", "BBB", "CCC"};
}

// The bytes now go through the device: written to the pseudo-terminal, read by the port and passed
// on to the framing. The system may still join two writes into one read; the expected packets are
// the same either way.
void TestSerialPort::packetsTravelOverThePseudoTerminal()
{
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, expected);
    ReaderLine line;
    PseudoTerminal &reader = line.reader;
    const QStringList &received = line.received;
    for (const QByteArray &chunk : chunks) {
        reader.send(chunk);
        QTest::qWait(1); // let each write arrive as its own read
    }
    QTRY_COMPARE(received, expected);
}

void TestSerialPort::burstLosesNothing()
{
    ReaderLine line;
    PseudoTerminal &reader = line.reader;
    const QStringList &received = line.received;
    QStringList sent;
    QByteArray burst;
    for (int i = 0; i < 500; ++i) {
        // Numbers padded to 30 digits make each packet unique, so a lost, doubled or misplaced one
        // shows up in the comparison. With CR LF a packet takes 32 bytes, and 500 of them make a
        // burst of 16,000.
        sent.append(QStringLiteral("%1").arg(i, 30, 10, QLatin1Char('0')));
        burst += sent.last().toLatin1() + "\r\n";
    }
    reader.send(burst);
    // Waits for the count first, with a longer limit than QTRY_COMPARE has by default, and then
    // compares the contents once.
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), sent.size(), 10000);
    QCOMPARE(received, sent);
}

void TestSerialPort::missingDeviceCannotBeOpened()
{
    ComPort port;
    port.setSettings(ptySettings(QStringLiteral("/dev/kelta-no-such-device")));
    QVERIFY_THROWS_EXCEPTION(SerialError, port.open());
    QVERIFY(!port.isOpen());
    QCOMPARE(SerialDevice::availability(QStringLiteral("/dev/kelta-no-such-device")), Availability::Missing);
    // An empty device name is answered like a device that does not exist.
    QCOMPARE(SerialDevice::availability(QString()), Availability::Missing);
}

void TestSerialPort::deviceHeldByAPortIsInUse()
{
    PseudoTerminal reader;
    QCOMPARE(SerialDevice::availability(reader.devicePath()), Availability::Available);
    ComPort port;
    port.setSettings(ptySettings(reader.devicePath()));
    port.open();
    // The holder is this very process, so the check must notice any open port and not just those
    // of other programs.
    QCOMPARE(SerialDevice::availability(reader.devicePath()), Availability::InUse);
    port.close();
    // Asked straight after close(), with no turn of the event loop between: the device has to be
    // free when close() returns.
    QCOMPARE(SerialDevice::availability(reader.devicePath()), Availability::Available);
}

void TestSerialPort::openErrorsNameTheCause_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<Availability>("expected");
    QTest::newRow("no such file") << ENOENT << Availability::Missing;
    // A device node can outlast its hardware, so ENXIO and ENODEV count the same as a file that is
    // not there.
    QTest::newRow("device node without its hardware") << ENXIO << Availability::Missing;
    QTest::newRow("no such device") << ENODEV << Availability::Missing;
    QTest::newRow("permission denied") << EACCES << Availability::NotAllowed;
    QTest::newRow("operation not permitted") << EPERM << Availability::NotAllowed;
    // Opening a terminal gives EBUSY while another holder has claimed it for exclusive use.
    QTest::newRow("held exclusively") << EBUSY << Availability::InUse;
}

// Tests the mapping from the error number alone. It needs no device in the matching state and also
// runs as root, where the next test is skipped.
void TestSerialPort::openErrorsNameTheCause()
{
    QFETCH(int, error);
    QFETCH(Availability, expected);
    QCOMPARE(SerialDevice::availabilityAfterError(error), expected);
}

void TestSerialPort::deviceTheUserMayNotOpenIsNotAllowed()
{
    if (::geteuid() == 0)
        QSKIP("root opens any file whatever its mode; the errors' meaning is checked by openErrorsNameTheCause");
    QTemporaryDir folder;
    const QString device = folder.filePath("ttyDenied");
    QFile file(device);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Clears every permission bit, the owner's included, so the user who made the file is refused
    // too. The temporary folder can still be removed, because deleting depends on the folder's
    // mode and not on the file's.
    QVERIFY(file.setPermissions({}));
    QCOMPARE(SerialDevice::availability(device), Availability::NotAllowed);
}

void TestSerialPort::hangUpClosesThePortOnce()
{
    PseudoTerminal reader;
    ComPort port;
    port.setSettings(ptySettings(reader.devicePath()));
    QSignalSpy lost(&port, &ComPort::lost);
    port.open();
    reader.releaseDeviceEnd();
    reader.hangUp();
    QTRY_VERIFY(!port.isOpen());
    // Gives a second lost() time to arrive; counting at once would overlook a loss reported twice.
    QTest::qWait(20);
    QCOMPARE(lost.size(), 1);
}

void TestSerialPort::beforeOpenRunsAtEveryOpening()
{
    PseudoTerminal reader;
    ComPort port;
    // READER is not a path. The port opens because deviceOf turns the name into the
    // pseudo-terminal's path; other names come back unchanged.
    port.setSettings(ptySettings(QStringLiteral("READER")));
    int openings = 0;
    port.beforeOpen = [&] { ++openings; };
    port.deviceOf = [&](const QString &name) { return name == QLatin1String("READER") ? reader.devicePath() : name; };
    port.open();
    // Called while the port is already open: the hook must run again, giving 2, and the port must
    // be open afterwards.
    port.open();
    QVERIFY(port.isOpen());
    QCOMPARE(openings, 2);
}

void TestSerialPort::settingsSurviveTheIniFile()
{
    QTemporaryDir folder;
    const QString ini = folder.filePath("PORT.INI");
    ComPort stored;
    // The values are given by position, so they follow the order of the fields in SerialSettings;
    // a field inserted among them would shift the rest.
    SerialSettings settings{"/dev/serial/by-id/usb-Reader_01-if00",
                            19200,
                            QSerialPort::Data7,
                            QSerialPort::OddParity,
                            QSerialPort::TwoStop,
                            QSerialPort::SoftwareControl};
    stored.setSettings(settings);
    stored.storeSettings(ini);
    // A second ComPort does the reading, so the values can only have come through the file.
    ComPort read;
    read.loadSettings(ini);
    QCOMPARE(read.settings(), settings);
    // A missing file is no error: the settings stay at their defaults.
    ComPort untouched;
    untouched.loadSettings(folder.filePath("MISSING.INI"));
    QCOMPARE(untouched.settings(), SerialSettings());
}

void TestSerialPort::settingsDialogReturnsTheChoice()
{
    PortSettingsDialog dialog(SerialSettings{});
    dialog.port->setCurrentText("/dev/ttyUSB0");
    dialog.baudRate->setCurrentText("4800");
    // Entries are looked up by their text, which leaves their order in the list free. For an
    // unknown text findText() gives -1, and that would leave the box without a choice.
    dialog.parity->setCurrentIndex(dialog.parity->findText("Par"));
    dialog.stopBits->setCurrentIndex(dialog.stopBits->findText("2"));
    const SerialSettings chosen = dialog.settings();
    QCOMPARE(chosen.portName, QString("/dev/ttyUSB0"));
    QCOMPARE(chosen.baudRate, 4800);
    QCOMPARE(chosen.parity, QSerialPort::EvenParity);
    QCOMPARE(chosen.stopBits, QSerialPort::TwoStop);
    // Not touched in the dialog, so the data bits must come back as they were in the settings it
    // was opened with.
    QCOMPARE(chosen.dataBits, QSerialPort::Data8);
}

// Supplies main() with the QApplication that the message boxes and the dialog need. The moc output
// is included below because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestSerialPort)
#include "tst_serialport.moc"
