// The workstation's peripheral settings and the reader port routines.

#include "devices/ReaderPort.h"
#include "devices/Rotinas.h"
#include "platform/serial/ComPort.h"
#include "platform/serial/DataPacket.h"
#include "platform/ui/MessageRecorder.h"
#include "services/U_Datamodule_Library.h"

#include "PseudoTerminal.h"
#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(TParidadePeriferico)
Q_DECLARE_METATYPE(TControleFluxo)
Q_DECLARE_METATYPE(SerialDevice::Availability)

class TestPeripheralSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void workstationRowWithItsDefaultScale();
    void workstationRowWithoutScales();
    void noRowKeepsTheDefaults();
    void parityTexts_data();
    void parityTexts();
    void flowControlTexts_data();
    void flowControlTexts();
    void readerSettingsOnThePort_data();
    void readerSettingsOnThePort();
    void portNames_data();
    void portNames();
    void workstationPortsMapToDevices();
    void missingPortIsReported();
    void unavailablePortsSayWhy_data();
    void unavailablePortsSayWhy();
    void readerPortOpensOnTheDevice();
    void closingStoresThePortSettings();
    void workstationWithoutSettingsUsesTheLastSetUp();
    void labelsLeftWhenTheReaderClosesAreCounted_data();
    void labelsLeftWhenTheReaderClosesAreCounted();
    void unpluggedReaderComesBackByItself();
    void deletionIsConfirmed();
    void settingsFolderIsTheUsersOwn_data();
    void settingsFolderIsTheUsersOwn();

private:
    static TParametrizacaoPeriferico ptyReader(const QString &device)
    {
        TParametrizacaoPeriferico settings;
        settings.Parametrizado = true;
        settings.TipoLeitor = QStringLiteral("S");
        settings.PortaComunicacaoLeitor = device;
        settings.BitsSegundosLeitor = 9600;
        settings.BitsDadosLeitor = 8;
        settings.BitsParadaLeitor = 1;
        settings.StringFimLeitor = QStringLiteral(";");
        return settings;
    }

    QTemporaryDir m_temp;
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestPeripheralSettings::initTestCase()
{
    // The settings folder and the module's settings file stay inside the test's own folder.
    qputenv("XDG_STATE_HOME", m_temp.path().toLocal8Bit());
    qputenv("KELTA_SETTINGS_FILE", m_temp.filePath("requisicao.ini").toLocal8Bit());
}

void TestPeripheralSettings::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_database = std::make_unique<TestDatabase>(TestDatabase::DemoData);
    DataModule_Library = new TDataModule_Library(QString());
    DataModule_Library->Database1.adopt(m_database->connectionName());
}

void TestPeripheralSettings::cleanup()
{
    delete DataModule_Library;
    DataModule_Library = nullptr;
    m_database.reset();
    m_messages.reset();
    QFile::remove(PastaConfiguracao() + "PORT.INI");
}

void TestPeripheralSettings::workstationRowWithItsDefaultScale()
{
    const TParametrizacaoPeriferico p = CarregaParametroPeriferico(1, "DEMO-TERMINAL");
    QVERIFY(p.Parametrizado);
    QCOMPARE(p.TipoLeitor, QString("S"));
    QCOMPARE(p.PortaComunicacaoLeitor, QString("/tmp/kelta-leitor"));
    QCOMPARE(p.StringFimLeitor, QString("\r\n"));
    QCOMPARE(p.BitsSegundosLeitor, 9600);
    QCOMPARE(p.BitsDadosLeitor, 8);
    QCOMPARE(p.BitsParadaLeitor, 1.0);
    QCOMPARE(p.ParidadeLeitor, TParidadePeriferico::ppNenhum);
    QCOMPARE(p.ControleFluxoLeitor, TControleFluxo::cfNenhum);
    QCOMPARE(p.TerminalSemPortaSerial, 0);
    // The default scale item overrides the workstation; the model comes from the scale.
    QCOMPARE(p.BitsSegundos, 4800);
    QCOMPARE(p.Balanca, QString("TOLEDO 9091"));
    QCOMPARE(p.TipoRotinaBalanca, QString("T"));
    QCOMPARE(p.TamanhoBuffer, 64);
    QCOMPARE(p.balancaComunicacao, QString("SERIAL"));
    QCOMPARE(p.FormaEnvioPeso, 1);
    QCOMPARE(p.id_parametro_balanca_item.toInt(), 1);
    QCOMPARE(p.id_parametro_balanca.toInt(), 1);
    QCOMPARE(p.CaracterEstab, QString("E"));
    QCOMPARE(p.VariacaoVerificacaoPeso, 0.0);
    QCOMPARE(p.portaImpressora1, QString("LPT1"));
}

void TestPeripheralSettings::workstationRowWithoutScales()
{
    const TParametrizacaoPeriferico p = CarregaParametroPeriferico(1, "EXPEDICAO-01");
    QVERIFY(p.Parametrizado);
    QCOMPARE(p.PortaComunicacaoLeitor, QString("COM3"));
    QCOMPARE(p.StringInicioLeitor, QString("STX"));
    QCOMPARE(p.BitsSegundosLeitor, 19200);
    QCOMPARE(p.BitsDadosLeitor, 7);
    QCOMPARE(p.ParidadeLeitor, TParidadePeriferico::ppImpar);
    QCOMPARE(p.ControleFluxoLeitor, TControleFluxo::cfHardware);
    QCOMPARE(p.EnviarFeedBackLeitorSerial, 1);
    QCOMPARE(p.AtivaLeitor2, 1);
    QCOMPARE(p.PortaComunicacaoLeitor2, QString("COM4"));
    QCOMPARE(p.TerminalPossuiLeitorPH, 1);
    QCOMPARE(p.BitsSegundosLeitorPH, 2400);
    QCOMPARE(p.PortaComunicacaoLeitorPH, QString("COM5"));
    QCOMPARE(p.TipoRotinaBalanca, QString("G"));
    QCOMPARE(p.Balanca, QString("TOLEDO 9091"));
    QCOMPARE(p.TamanhoBuffer, 0);
    QVERIFY(p.id_parametro_balanca_item.isNull());

    const TParametrizacaoPeriferico keyboard = CarregaParametroPeriferico(2, "DEMO-TERMINAL");
    QCOMPARE(keyboard.TipoLeitor, QString("T"));
    QCOMPARE(keyboard.TerminalSemPortaSerial, 1);
    QVERIFY(keyboard.UsaSpoolImpressaoEtiqueta);
}

void TestPeripheralSettings::noRowKeepsTheDefaults()
{
    const TParametrizacaoPeriferico p = CarregaParametroPeriferico(1, "SEM-PARAMETROS");
    QVERIFY(!p.Parametrizado);
    QCOMPARE(p.UtilizaEstabilizacaoBalanca, 1);
    QCOMPARE(p.UtilizaEstabilizacaoBalancao, 1);
    QCOMPARE(p.TipoLeitor, QString());
    QCOMPARE(p.TerminalSemPortaSerial, 0);
    QCOMPARE(p.ParidadeLeitor, TParidadePeriferico::ppNenhum);
    QVERIFY(p.id_parametro_balanca.isNull());
}

void TestPeripheralSettings::parityTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TParidadePeriferico>("expected");
    QTest::newRow("NENHUM") << "NENHUM" << TParidadePeriferico::ppNenhum;
    QTest::newRow("nenhum") << "nenhum" << TParidadePeriferico::ppNenhum;
    QTest::newRow("Par") << "Par" << TParidadePeriferico::ppPar;
    QTest::newRow("ímpar in lower case") << "ímpar" << TParidadePeriferico::ppImpar;
    QTest::newRow("ÍMPAR") << "ÍMPAR" << TParidadePeriferico::ppImpar;
    QTest::newRow("IMPAR without the accent") << "IMPAR" << TParidadePeriferico::ppEspaco;
    QTest::newRow("marca") << "marca" << TParidadePeriferico::ppMarca;
    QTest::newRow("empty") << "" << TParidadePeriferico::ppEspaco;
    QTest::newRow("ESPACO") << "ESPACO" << TParidadePeriferico::ppEspaco;
}

void TestPeripheralSettings::parityTexts()
{
    QFETCH(QString, text);
    QFETCH(TParidadePeriferico, expected);
    QCOMPARE(parityFromText(text), expected);
}

void TestPeripheralSettings::flowControlTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TControleFluxo>("expected");
    QTest::newRow("NENHUM") << "NENHUM" << TControleFluxo::cfNenhum;
    QTest::newRow("hardware") << "hardware" << TControleFluxo::cfHardware;
    QTest::newRow("Software") << "Software" << TControleFluxo::cfSoftware;
    QTest::newRow("xon") << "xon" << TControleFluxo::cfNenhum;
    QTest::newRow("empty") << "" << TControleFluxo::cfNenhum;
}

void TestPeripheralSettings::flowControlTexts()
{
    QFETCH(QString, text);
    QFETCH(TControleFluxo, expected);
    QCOMPARE(flowControlFromText(text), expected);
}

void TestPeripheralSettings::readerSettingsOnThePort_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<double>("stopBits");
    QTest::addColumn<TParidadePeriferico>("parity");
    QTest::addColumn<TControleFluxo>("flow");
    QTest::addColumn<SerialSettings>("expected");
    const auto port = [](qint32 baud, QSerialPort::DataBits data, QSerialPort::StopBits stop,
                         QSerialPort::Parity parity, QSerialPort::FlowControl flow) {
        return SerialSettings{"COM7", baud, data, parity, stop, flow};
    };
    using S = QSerialPort;
    using P = TParidadePeriferico;
    using F = TControleFluxo;
    QTest::newRow("2400 8N1") << 2400 << 8 << 1.0 << P::ppNenhum << F::cfNenhum
                              << port(2400, S::Data8, S::OneStop, S::NoParity, S::NoFlowControl);
    QTest::newRow("14400 7E1.5 hardware")
        << 14400 << 7 << 1.5 << P::ppPar << F::cfHardware
        << port(14400, S::Data7, S::OneAndHalfStop, S::EvenParity, S::HardwareControl);
    QTest::newRow("38400 6O2 software") << 38400 << 6 << 2.0 << P::ppImpar << F::cfSoftware
                                        << port(38400, S::Data6, S::TwoStop, S::OddParity, S::SoftwareControl);
    QTest::newRow("115200 keeps the port's speed, 0 stop bits give two")
        << 115200 << 5 << 0.0 << P::ppMarca << F::cfNenhum
        << port(1200, S::Data5, S::TwoStop, S::MarkParity, S::NoFlowControl);
    QTest::newRow("9 data bits keep the port's") << 4800 << 9 << 1.0 << P::ppEspaco << F::cfNenhum
                                                 << port(4800, S::Data7, S::OneStop, S::SpaceParity, S::NoFlowControl);
}

void TestPeripheralSettings::readerSettingsOnThePort()
{
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(double, stopBits);
    QFETCH(TParidadePeriferico, parity);
    QFETCH(TControleFluxo, flow);
    QFETCH(SerialSettings, expected);
    TParametrizacaoPeriferico settings;
    settings.PortaComunicacaoLeitor = "COM7";
    settings.BitsSegundosLeitor = baud;
    settings.BitsDadosLeitor = dataBits;
    settings.BitsParadaLeitor = stopBits;
    settings.ParidadeLeitor = parity;
    settings.ControleFluxoLeitor = flow;
    const SerialSettings before{
        "COM1", 1200, QSerialPort::Data7, QSerialPort::NoParity, QSerialPort::OneStop, QSerialPort::HardwareControl};
    QCOMPARE(configuracaoLeitor(settings, before), expected);
}

void TestPeripheralSettings::portNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device");
    QTest::newRow("workstation name in lower case") << "com3"
                                                    << "COM3"
                                                    << "/dev/ttyS2";
    QTest::newRow("device path as written") << "/dev/ttyUSB0"
                                            << "/dev/ttyUSB0"
                                            << "/dev/ttyUSB0";
    QTest::newRow("link by id as written") << "/dev/serial/by-id/usb-Honeywell_Scanner_1a2B-if00"
                                           << "/dev/serial/by-id/usb-Honeywell_Scanner_1a2B-if00"
                                           << "/dev/serial/by-id/usb-Honeywell_Scanner_1a2B-if00";
    QTest::newRow("pseudo-terminal link") << "/tmp/kelta-leitor"
                                          << "/tmp/kelta-leitor"
                                          << "/tmp/kelta-leitor";
    QTest::newRow("workstation name in upper case") << "COM12"
                                                    << "COM12"
                                                    << "/dev/ttyS11";
    QTest::newRow("bare device name") << "ttyACM0"
                                      << "ttyACM0"
                                      << "/dev/ttyACM0";
    QTest::newRow("bare USB device name") << "ttyUSB1"
                                          << "ttyUSB1"
                                          << "/dev/ttyUSB1";
    QTest::newRow("COM0 is no workstation name") << "com0"
                                                 << "com0"
                                                 << "/dev/com0";
    QTest::newRow("a name that only begins as one") << "com1x"
                                                    << "com1x"
                                                    << "/dev/com1x";
}

void TestPeripheralSettings::portNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QFETCH(QString, device);
    QCOMPARE(portNameFromText(stored), name);
    QCOMPARE(deviceOfPort(name), device);
}

void TestPeripheralSettings::workstationPortsMapToDevices()
{
    QCOMPARE(deviceOfPort("COM1"), QString("/dev/ttyS0"));
    {
        QSettings machine(qEnvironmentVariable("KELTA_SETTINGS_FILE"), QSettings::IniFormat);
        machine.setValue("serial/COM1", "/dev/serial/by-id/usb-Reader-if00");
    }
    QCOMPARE(deviceOfPort("COM1"), QString("/dev/serial/by-id/usb-Reader-if00"));
    QCOMPARE(deviceOfPort("COM2"), QString("/dev/ttyS1"));
    QFile::remove(qEnvironmentVariable("KELTA_SETTINGS_FILE"));
}

void TestPeripheralSettings::missingPortIsReported()
{
    ComPort port;
    DataPacket packet;
    QVERIFY(!ConfiguraPortaLeitor(port, packet, ptyReader("/dev/kelta-sem-leitor")));
    QVERIFY(!port.isOpen());
    QCOMPARE(m_messages->messages().size(), 1);
    const MessageService::Message &message = m_messages->messages().first();
    QCOMPARE(message.text,
             QString("Porta de Comunicação parametrizada \"/dev/kelta-sem-leitor\" não existe ou está "
                     "indisponível."));
    QCOMPARE(message.caption, QString(".:: Advertência ::."));
    QCOMPARE(message.icon, QMessageBox::Warning);
}

void TestPeripheralSettings::unavailablePortsSayWhy_data()
{
    using A = SerialDevice::Availability;
    QTest::addColumn<QString>("port");
    QTest::addColumn<A>("reason");
    QTest::addColumn<QString>("text");
    const QString missingOrInUse = "Porta de Comunicação parametrizada \"COM2\" não existe ou está indisponível.";
    QTest::newRow("missing") << "COM2" << A::Missing << missingOrInUse;
    QTest::newRow("in use") << "COM2" << A::InUse << missingOrInUse;
    QTest::newRow("not allowed: the device and the remedy")
        << "COM2" << A::NotAllowed
        << "Sem permissão para abrir a porta de comunicação \"COM2\" (/dev/ttyS1). Peça ao administrador para incluir "
           "o usuário no grupo dialout.";
    QTest::newRow("not allowed, a device path")
        << "/dev/ttyACM0" << A::NotAllowed
        << "Sem permissão para abrir a porta de comunicação \"/dev/ttyACM0\" (/dev/ttyACM0). Peça ao administrador "
           "para incluir o usuário no grupo dialout.";
}

void TestPeripheralSettings::unavailablePortsSayWhy()
{
    QFETCH(QString, port);
    QFETCH(SerialDevice::Availability, reason);
    QFETCH(QString, text);
    AvisaPortaIndisponivel(port, reason);
    QCOMPARE(m_messages->texts(), QStringList{text});
    QCOMPARE(m_messages->messages().first().icon, QMessageBox::Warning);
}

void TestPeripheralSettings::readerPortOpensOnTheDevice()
{
    PseudoTerminal reader;
    ComPort port;
    DataPacket packet;
    QStringList received;
    connect(&packet, &DataPacket::packet, this, [&](const QString &text) { received.append(text); });
    QVERIFY(ConfiguraPortaLeitor(port, packet, ptyReader(reader.devicePath())));
    QVERIFY(port.isOpen());
    QCOMPARE(packet.stopString, QByteArray(";"));
    reader.send("1234;5678;");
    QTRY_COMPARE(received, QStringList({"1234", "5678"}));
    // A second set-up closes the open port first.
    QVERIFY(ConfiguraPortaLeitor(port, packet, ptyReader(reader.devicePath())));
    QVERIFY(m_messages->messages().isEmpty());
}

void TestPeripheralSettings::closingStoresThePortSettings()
{
    PseudoTerminal reader;
    ComPort port;
    DataPacket packet;
    QVERIFY(ConfiguraPortaLeitor(port, packet, ptyReader(reader.devicePath())));
    FechaPorta(port);
    QVERIFY(!port.isOpen());
    ComPort stored;
    stored.loadSettings(PastaConfiguracao() + "PORT.INI");
    QCOMPARE(stored.portName(), reader.devicePath());
    QCOMPARE(stored.settings(), port.settings());
    // A closed port is left alone.
    QFile::remove(PastaConfiguracao() + "PORT.INI");
    FechaPorta(port);
    QVERIFY(!QFile::exists(PastaConfiguracao() + "PORT.INI"));
}

void TestPeripheralSettings::workstationWithoutSettingsUsesTheLastSetUp()
{
    PseudoTerminal reader;
    ComPort setUp;
    SerialSettings last;
    last.portName = reader.devicePath();
    last.flowControl = QSerialPort::NoFlowControl;
    setUp.setSettings(last);
    GravaConfiguracaoPorta(setUp, QString(), "PORT.INI");
    ComPort port;
    DataPacket packet;
    QVERIFY(ConfiguraPortaLeitor(port, packet, TParametrizacaoPeriferico()));
    QVERIFY(port.isOpen());
    QCOMPARE(port.settings(), last);
}

void TestPeripheralSettings::labelsLeftWhenTheReaderClosesAreCounted_data()
{
    QTest::addColumn<QByteArray>("meanwhile");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("none") << QByteArray() << QStringList();
    QTest::newRow("one, and a label begun")
        << QByteArray("B\r\nC") << QStringList{"1 etiqueta lida pelo leitor não foi processada. Leia-a novamente."};
    QTest::newRow("two") << QByteArray("B\r\nC\r\n")
                         << QStringList{"2 etiquetas lidas pelo leitor não foram processadas. Leia-as novamente."};
}

// The window lets the reader go (it hides) while the clerk answers a label's message: the
// labels read meanwhile are not handled, and the clerk is told how many to scan again.
void TestPeripheralSettings::labelsLeftWhenTheReaderClosesAreCounted()
{
    QFETCH(QByteArray, meanwhile);
    QFETCH(QStringList, messages);
    PseudoTerminal device;
    QWidget window;
    ComPort port;
    DataPacket packet;
    QByteArray arrived;
    connect(&port, &ComPort::received, this, [&](const QByteArray &bytes) { arrived += bytes; });
    QStringList handled;
    ReaderPort reader(port, packet, &window, [&](const QString &code) {
        handled.append(code);
        QMessageBox message(QMessageBox::Warning, QStringLiteral("Leitor"), code);
        device.send(meanwhile);
        const QDeadlineTimer patience(5000);
        QTimer clerk;
        clerk.callOnTimeout([&] {
            if (arrived.endsWith(meanwhile) || patience.hasExpired()) {
                reader.close();
                message.accept();
            }
        });
        clerk.start(10);
        message.exec();
    });
    reader.configure(ptyReader(device.devicePath()));
    QVERIFY(port.isOpen());
    device.send("A\r\n");
    QTRY_VERIFY(!port.isOpen());
    QCOMPARE(handled, QStringList{"A"});
    QCOMPARE(m_messages->texts(), messages);
}

// A reader unplugged and plugged back in: its device goes away, then comes back under the
// same name (here a link to a new pseudo-terminal).
void TestPeripheralSettings::unpluggedReaderComesBackByItself()
{
    QTemporaryDir links;
    const QString link = links.filePath("leitor");
    auto device = std::make_unique<PseudoTerminal>();
    QVERIFY(QFile::link(device->devicePath(), link));
    QWidget window;
    ComPort port;
    DataPacket packet;
    QStringList handled;
    ReaderPort reader(port, packet, &window, [&](const QString &code) { handled.append(code); });
    reader.configure(ptyReader(link));
    QVERIFY(port.isOpen());

    device.reset();
    QVERIFY(QFile::remove(link));
    QTRY_VERIFY(reader.isReconnecting());
    QVERIFY(!port.isOpen());
    QTRY_COMPARE(m_messages->texts(),
                 QStringList{"Porta de Comunicação parametrizada \"" + link
                             + "\" não existe ou está indisponível.\nO leitor volta a funcionar sozinho assim que for "
                               "conectado de novo; enquanto isso, digite os códigos das etiquetas."});

    device = std::make_unique<PseudoTerminal>();
    QVERIFY(QFile::link(device->devicePath(), link));
    QTRY_VERIFY_WITH_TIMEOUT(port.isOpen(), 10000);
    QVERIFY(!reader.isReconnecting());
    device->send("1234\r\n");
    QTRY_COMPARE(handled, QStringList{"1234"});

    // Gone again, then let go by the window: it stops looking for the device.
    device.reset();
    QTRY_VERIFY(reader.isReconnecting());
    reader.close();
    QVERIFY(!reader.isReconnecting());
}

void TestPeripheralSettings::deletionIsConfirmed()
{
    m_messages->answerNext(QMessageBox::No);
    QVERIFY(!ConfirmaExclusao("Excluir?"));
    m_messages->answerNext(QMessageBox::Yes);
    QVERIFY(ConfirmaExclusao("Excluir?"));
    const MessageService::Message &message = m_messages->messages().first();
    QCOMPARE(message.caption, QString(".:: Excluir Registro ::."));
    QCOMPARE(message.icon, QMessageBox::Question);
    QCOMPARE(message.buttons, QMessageBox::Yes | QMessageBox::No);
}

void TestPeripheralSettings::settingsFolderIsTheUsersOwn_data()
{
    // "~" stands for a fresh folder of the user's.
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("XDG_STATE_HOME, its parents created") << "~/state/of/user"
                                                         << "~/state/of/user/kelta/";
    QTest::newRow("no XDG_STATE_HOME: under HOME") << ""
                                                   << "~/home/.local/state/kelta/";
    QTest::newRow("a relative XDG_STATE_HOME is ignored") << "state"
                                                          << "~/home/.local/state/kelta/";
}

void TestPeripheralSettings::settingsFolderIsTheUsersOwn()
{
    QFETCH(QString, stateHome);
    QFETCH(QString, expected);
    QTemporaryDir user;
    const auto inUser = [&](QString path) { return path.replace(u'~', user.path()); };
    const QByteArray keptStateHome = qgetenv("XDG_STATE_HOME");
    const QByteArray keptHome = qgetenv("HOME");
    qputenv("XDG_STATE_HOME", inUser(stateHome).toLocal8Bit());
    qputenv("HOME", inUser("~/home").toLocal8Bit());
    const QString folder = PastaConfiguracao();
    qputenv("XDG_STATE_HOME", keptStateHome);
    qputenv("HOME", keptHome);

    QCOMPARE(folder, inUser(expected));
    QVERIFY(QFileInfo(folder).isDir());
    // Only its owner reads or writes the last set-up (the User flags are the tester's own).
    QCOMPARE(QFileInfo(folder).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_MAIN(TestPeripheralSettings)
#include "tst_peripheralsettings.moc"
