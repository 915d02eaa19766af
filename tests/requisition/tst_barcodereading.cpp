// Barcode reading of leftover boxes in the requisition detail window: typed into
// "Código Barras" as a keyboard scanner does, and sent by a serial reader over a
// pseudo-terminal. Requisition 1005 is an open leftover requisition of order 1001 in
// warehouse 2, dated yesterday at 00:00.

#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/serial/ComPort.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "requisition/PalletPanel.h"
#include "requisition/U_RequisicaoProduto.h"
#include "requisition/U_RequisicaoProdutoDetalhe.h"
#include "requisition/U_RequisicaoProdutoItem.h"
#include "services/U_Datamodule_Library.h"

#include "MessagesInTransaction.h"
#include "PseudoTerminal.h"
#include "RequisitionScreens.h"
#include "TestDatabase.h"
#include "UserActions.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// A 44-position export label: GTIN, weight, date, box number, factory, validity.
QString exportLabel(const QString &box)
{
    // The box starts at position 27 and has to be ten characters long, or the label no longer has
    // the 44 positions of its layout.
    return "07891234567890" + QString("012500") + "010125" + box + "01" + "311225";
}

// Used both as the ClientName of the process and as the workstation in the reader's row. The two
// must agree for the window to find its reader. Stored items also carry it as their terminal name.
const QString readerWorkstation = QStringLiteral("LEITOR-TESTE");

} // namespace

// Drives the real windows over a demo database that is new for each case. A label goes in by
// keyboard, through a pseudo-terminal or straight into the packet handler, and the test then
// compares the list in the window, the stored items and the messages shown. Tests with a reader
// call addReader() before opening the window, because the port is opened along with it.
// Requisition 1005 starts with one item, which is why a single accepted scan is expected to give
// 2.
class TestBarcodeReading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boxNumberFromTheLayout_data();
    void boxNumberFromTheLayout();
    void refusedScans_data();
    void refusedScans();
    void acceptedScanStoresTheItem();
    void sameBoxTwiceIsStoredOnce();
    void closedRequisitionTakesNoScans();
    void scanningFollowsTheInsertRight_data();
    void scanningFollowsTheInsertRight();
    void keyboardScannerAtFullRateLosesNothing();
    void readerScansOverThePseudoTerminal();
    void readerPacketsOfBadInput_data();
    void readerPacketsOfBadInput();
    void unpluggedReaderIsReportedOnce();
    void burstFromTheReaderLosesNothing();
    void readerIsOnlyForWorkstationsWithASerialPort();
    void closingTheWindowReleasesTheReader();
    void leitorSetsUpThePortAgain();
    void itemWindowReadsBoxesOnItsOwnPort();
    void palletCodesFromTheReader_data();
    void palletCodesFromTheReader();

private:
    // Opens the item window of a new item of requisition 1002 (dated today) and runs `act` in it.
    void inItemWindow(const std::function<void(TF_RequisicaoProdutoItem *)> &act);
    // Passing 1 as the second argument registers the workstation as one without a serial port.
    void addReader(const QString &device, int withoutSerialPort = 0);
    // Counts the stored rows, not those listed in the window, so a test can tell an item only
    // shown from one that was saved.
    int items(double requisition = 1005)
    {
        return m_fixture
            ->value("select count(*) from kelta_ven.requisicao_produto_item where id_requisicao_produto = :id",
                    {{"id", requisition}})
            .toInt();
    }

    // Lives as long as the test object, because the environment variables set in initTestCase()
    // point into it.
    QTemporaryDir m_temp;
    std::unique_ptr<WindowFixture> m_fixture;
    RequisitionScreens m_screens;
};

void TestBarcodeReading::initTestCase()
{
    // PORT.INI and the module's settings stay inside the test's own folder.
    qputenv("XDG_STATE_HOME", m_temp.path().toLocal8Bit());
    // Set before any window exists, so the first window to look for its settings already finds
    // this folder.
    qputenv("KELTA_SETTINGS_FILE", m_temp.filePath("requisicao.ini").toLocal8Bit());
    qputenv("ClientName", readerWorkstation.toLocal8Bit());
}

void TestBarcodeReading::init() { m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData); }

void TestBarcodeReading::cleanup()
{
    // The windows go first, as they work on the database that the fixture owns.
    m_screens.closeList();
    m_fixture.reset();
}

// Adds the row that ties this workstation to a port: device is the path of the pseudo-terminal, at
// 9600 baud with 8 data bits, 1 stop bit, no parity and no flow control.
void TestBarcodeReading::addReader(const QString &device, int withoutSerialPort)
{
    // The stop string configured here is replaced by CR LF when the port opens.
    m_fixture->exec(
        "INSERT INTO kelta_pcp.parametro_balanca (id_parametro_balanca, estacao, codigo_empresa, tipo_leitor,"
        " porta_leitor, string_fim_leitor, bits_segundos_leitor, bits_dados_leitor, bits_parada_leitor,"
        " paridade_leitor, controle_fluxo_leitor, terminal_sem_porta_serial)"
        " VALUES (90, :estacao, 1, 'S', :porta, ';', 9600, 8, 1, 'NENHUM', 'NENHUM', :sem_porta)",
        {{"estacao", readerWorkstation}, {"porta", device}, {"sem_porta", withoutSerialPort}});
}

void TestBarcodeReading::boxNumberFromTheLayout_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("imprimeEmpresa");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("30 positions") << boxLabel("1000000020") << 0 << "1000000020" << QStringList{};
    QTest::newRow("blanks around the code")
        << "  " + boxLabel("1000000020") + " " << 0 << "1000000020" << QStringList{};
    QTest::newRow("44 positions") << exportLabel("1000000021") << 0 << "1000000021" << QStringList{};
    // With the factory code printed, 01 is appended to the ten digits of the box.
    QTest::newRow("with the factory code") << boxLabel("1000000020") << 1 << "100000002001" << QStringList{};
    QTest::newRow("length not registered")
        << "1234567890123" << 0 << "" << QStringList{"Tamanho(13) do Código de Barras não cadastrado!"};
    // The length of 12 is registered, but the box field of its layout lies partly beyond the
    // label, hence a different message from that of an unknown length.
    QTest::newRow("box field past the end") << "200412345678" << 0 << "" << QStringList{"Código de Barras Inválido!"};
    QTest::newRow("longer than any layout")
        << QString(200, u'9') << 0 << "" << QStringList{"Tamanho(200) do Código de Barras não cadastrado!"};
}

void TestBarcodeReading::boxNumberFromTheLayout()
{
    QFETCH(QString, code);
    QFETCH(int, imprimeEmpresa);
    QFETCH(QString, box);
    QFETCH(QStringList, messages);
    // The function passed in runs while the window is open. The messages are compared after it has
    // closed, which also catches one shown on closing.
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        detail->ImprimeEmpresa = imprimeEmpresa;
        QCOMPARE(detail->PegaNumeroCaixa(code), box);
    });
    QCOMPARE(m_fixture->messageBoxes().texts(), messages);
    // Rows that expect no message have passed the comparison above with an empty list, so the loop
    // does nothing for them.
    for (const MessageService::Message &message : m_fixture->messageBoxes().messages()) {
        QCOMPARE(message.caption, QString(".:: Advertência ::."));
        QCOMPARE(message.icon, QMessageBox::Critical);
    }
}

// Each box of the demo data leads to one refusal, and the test expects that message alone. Rows
// with the same leading number cover variants of one rule.
void TestBarcodeReading::refusedScans_data()
{
    const QString q = "\"";
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("1 not produced") << boxLabel("9999999999")
                                    << "Operação não Permitida! Caixa " + q + "9999999999" + q
            + " não foi localizada na Produção!"
                                    << QMessageBox::Warning;
    // Letters in the box field are looked up like any other number and reported as not found, not
    // as a conversion error.
    QTest::newRow("1 letters in the box number")
        << boxLabel("ABCDEFGHIJ")
        << "Operação não Permitida! Caixa " + q + "ABCDEFGHIJ" + q + " não foi localizada na Produção!"
        << QMessageBox::Warning;
    QTest::newRow("2 cancelled") << boxLabel("1000000006")
                                 << "Operação não Permitida! Caixa " + q + "1000000006" + q
            + " esta Cancelada no Sistema!"
                                 << QMessageBox::Warning;
    QTest::newRow("3 shipped") << boxLabel("1000000005")
                               << "Operação não Permitida! Caixa " + q + "1000000005" + q + " esta Expedida no Sistema!"
                               << QMessageBox::Warning;
    // A block with a history names the sector and the reason. The next row has none and gets the
    // general text.
    QTest::newRow("4 blocked, with history")
        << boxLabel("1000000008")
        << "Operação não permitida! Esse produto foi bloqueado pelo Setor: 1-GARANTIA DA QUALIDADE! Pelo motivo: "
           "1-TEMPERATURA FORA DO PADRAO! Verifique!"
        << QMessageBox::Warning;
    QTest::newRow("4 blocked, without history")
        << boxLabel("1000000009")
        << "Operação não permitida! Esse produto foi bloqueado pelo processo de Bloqueio Produção! Verifique!"
        << QMessageBox::Warning;
    QTest::newRow("5 not a leftover lot")
        << boxLabel("1000000022") << "Operação não Permitida! Caixa 1000000022 não foi pesada em um lote de sobra!"
        << QMessageBox::Warning;
    QTest::newRow("6 product not made by the order")
        << boxLabel("1000000045")
        << "Operação não Permitida! O produto 2003 não pertence a OP informada. Por favor verifique!"
        << QMessageBox::Warning;
    QTest::newRow("7 another warehouse") << boxLabel("1000000046")
                                         << "Esta Etiqueta Encontra-se no Almoxarifado: " + q + "ALMOXARIFADO CENTRAL"
            + q + " . Não é Possível Fazer a Requisição da Mesma para o Almoxarifado: " + q
            + "ESTOQUE DE PRODUTOS ACABADOS" + q
                                         << QMessageBox::Warning;
    // The requisition is dated yesterday at 00:00, so a box produced today at 06:00 is later. The
    // expected text is built from the current date for the same reason.
    QTest::newRow("8 produced after the movement date")
        << boxLabel("1000000047")
        << "Operação não permitida! A caixa 1000000047 está com Data Produção ("
            + QDate::currentDate().toString("dd/MM/yyyy")
            + " 06:00:00) maior que a Data de Movimento da Requisição! Por favor, verifique! "
        << QMessageBox::Critical;
    QTest::newRow("9 return still open")
        << boxLabel("1000000048")
        << "Operação não permitida! Esta etiqueta é de origem \"Devolução\" e a mesma encontra-se em aberto! É "
           "necessário concluir a Devolução para efetuar a saida desta etiqueta! "
        << QMessageBox::Critical;
}

void TestBarcodeReading::refusedScans()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QMessageBox::Icon, icon);
    const int before = items();
    // Has to exist before the scan in order to watch the messages that the scan brings up.
    const MessagesInTransaction inTransaction(m_fixture->messageBoxes());
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        scanInto(detail, code);
        // A refused label leaves the field empty, so the next scan does not get appended to it.
        QCOMPARE(detail->edtCodigoBarras->text(), QString());
        QCOMPARE(detail->qryRequisicaoProdutoItem.recordCount(), before);
        // The focus returns through the event loop after the message, so the check waits for it. A
        // scanner types wherever the focus is.
        QTRY_COMPARE(QApplication::focusWidget(), detail->edtCodigoBarras);
    });
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{message});
    QCOMPARE(inTransaction.texts(), QStringList());
    QCOMPARE(m_fixture->messageBoxes().messages().first().icon, icon);
    // The window's list was compared above. This makes sure that nothing was stored behind it
    // either.
    QCOMPARE(items(), before);
    QVERIFY(m_fixture->errorWindow().errors().isEmpty());
}

void TestBarcodeReading::acceptedScanStoresTheItem()
{
    int shown = 0;
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        scanInto(detail, boxLabel("1000000020"));
        // Kept in a variable because the list belongs to the open window, while the comparison
        // comes after it has closed.
        shown = detail->qryRequisicaoProdutoItem.recordCount();
        QCOMPARE(detail->qryRequisicaoProdutoItem.field("NUMERO_CAIXA").asString(), QString("1000000020"));
        QCOMPARE(detail->edtCodigoBarras->text(), QString());
    });
    QVERIFY(m_fixture->messageBoxes().texts().isEmpty());
    QVERIFY(m_fixture->errorWindow().errors().isEmpty());
    // One item from the demo data and the new one.
    QCOMPARE(shown, 2);
    const QStringList stored = m_fixture->rows(
        "select id_requisicao_produto, sequencial_produto, codigo_objeto_custo, peso, quantidade,"
        " codigo_unidade_digitada, valor_unitario, usuario, valor_total, codigo_empenho, origem, nome_terminal"
        " from kelta_ven.requisicao_produto_item where id_lote_entrada = 20");
    // Charged by the kilogram: 12.5 kg at 10.75, to the cent.
    QCOMPARE(stored,
             QStringList{"1005\t14\t110\t12.5\t1\tKG\t10.75\tOPERADOR\t134.38\t310201\tP\t" + readerWorkstation});
    // On a new demo database the first item stored gets a known key, so the exact number can be
    // expected.
    QCOMPARE(m_fixture
                 ->value("select id_requisicao_produto_item from kelta_ven.requisicao_produto_item"
                         " where id_lote_entrada = 20")
                 .toInt(),
             5021);
}

void TestBarcodeReading::sameBoxTwiceIsStoredOnce()
{
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        scanInto(detail, boxLabel("1000000049"));
        const int listed = detail->qryRequisicaoProdutoItem.recordCount();
        // The second scan uses the 44-position label of the same box. The duplicate must be
        // recognised by its box number, not by the text of the label.
        scanInto(detail, exportLabel("1000000049"));
        QCOMPARE(detail->qryRequisicaoProdutoItem.recordCount(), listed);
    });
    QCOMPARE(
        m_fixture->value("select count(*) from kelta_ven.requisicao_produto_item where id_lote_entrada = 49").toInt(),
        1);
    // The item rules refuse the second one and say where the box went.
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
    // The refusal reaches the clerk as one message, and not through the error window.
    QCOMPARE(m_fixture->messageBoxes().texts().size(), 1);
    // Only the beginning is compared, since the text goes on with a date.
    QVERIFY2(m_fixture->messageBoxes().texts().first().startsWith(
                 "A caixa 1000000049 já foi requisitada na Requisção 1005 do dia "),
             qPrintable(m_fixture->messageBoxes().texts().first()));
}

void TestBarcodeReading::closedRequisitionTakesNoScans()
{
    // Closed before the window opens, so the window finds the requisition in that state.
    m_fixture->exec("update kelta_ven.requisicao_produto set situacao = 'F' where id_requisicao_produto = 1005");
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        QVERIFY(detail->edtCodigoBarras->isReadOnly());
        // Goes straight to the packet handler, past the read-only field, so the handler has to
        // turn the label away by itself. It does so without a message.
        detail->DataPacketLeitorPacket(boxLabel("1000000020"));
    });
    QCOMPARE(items(), 1);
    QVERIFY(m_fixture->messageBoxes().texts().isEmpty());
}

// The last column is expected three times over: an open reader, a writable field and a stored item
// go together.
void TestBarcodeReading::scanningFollowsTheInsertRight_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("fromTheReader");
    QTest::addColumn<bool>("stored");
    QTest::newRow("may insert, typed") << "OPERADOR" << false << true;
    QTest::newRow("may insert, from the reader") << "OPERADOR" << true << true;
    QTest::newRow("may not insert, typed") << "CONSULTA" << false << false;
    QTest::newRow("may not insert, from the reader") << "CONSULTA" << true << false;
}

// A scan stores an item: a user who may not insert gets a read-only opening, whose field takes
// no label and whose reader stays closed.
void TestBarcodeReading::scanningFollowsTheInsertRight()
{
    QFETCH(QString, user);
    QFETCH(bool, fromTheReader);
    QFETCH(bool, stored);
    // The fixture that init() made is for the default user. It is released first because the
    // assignment alone would build the second one while the first still existed.
    m_fixture.reset();
    m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData, user);
    PseudoTerminal reader;
    addReader(reader.devicePath());
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        QCOMPARE(detail->ComPortLeitor.isOpen(), stored);
        QCOMPARE(detail->edtCodigoBarras->isReadOnly(), !stored);
        if (fromTheReader) {
            // For the user without the right the port is closed, so these bytes find nobody
            // reading.
            reader.send(boxLabel("1000000020").toLatin1() + "\r\n");
            // A label that is not taken leaves nothing to wait for: give it the time one takes.
            if (stored)
                QTRY_COMPARE(detail->qryRequisicaoProdutoItem.recordCount(), 2);
            else
                QTest::qWait(300);
        } else {
            scanInto(detail, boxLabel("1000000020"));
        }
    });
    QCOMPARE(items(), stored ? 2 : 1);
    // The item is also looked up by user: a stored scan carries the name of whoever is logged in.
    QCOMPARE(m_fixture
                     ->value("select count(*) from kelta_ven.requisicao_produto_item where usuario = :user",
                             {{"user", user}})
                     .toInt()
                 > 0,
             stored);
}

// A keyboard scanner types the next label right after the Enter of the last one, without
// waiting for the program: every key lands in the field and every label is stored.
void TestBarcodeReading::keyboardScannerAtFullRateLosesNothing()
{
    const QStringList boxes{"1000000020", "1000000021", "1000000049"};
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        detail->edtCodigoBarras->setFocus();
        for (const QString &box : boxes) {
            // The target is asked for again before each label, as a real scanner types into
            // whatever has the focus. If Enter moved the focus away, the next label would land
            // elsewhere and the count below would be short.
            QTest::keyClicks(QApplication::focusWidget(), boxLabel(box));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), detail->edtCodigoBarras);
    });
    QVERIFY2(m_fixture->messageBoxes().texts().isEmpty(), qPrintable(m_fixture->messageBoxes().texts().join('|')));
    // The demo item and the three boxes make 4.
    QCOMPARE(items(), 1 + int(boxes.size()));
}

void TestBarcodeReading::readerScansOverThePseudoTerminal()
{
    PseudoTerminal reader;
    addReader(reader.devicePath());
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        QVERIFY(detail->B_Leitor->isEnabled());
        QVERIFY(detail->ComPortLeitor.isOpen());
        // Split across writes, then two codes in one write, then a refused one.
        const QByteArray first = boxLabel("1000000020").toLatin1() + "\r\n";
        // Seven bytes, a short pause and then the rest: the port has to hold the beginning until
        // CR LF completes the label.
        reader.send(first.left(7));
        QTest::qWait(5);
        reader.send(first.mid(7));
        // Two labels of different lengths arrive in one write and have to be split at the line
        // end.
        reader.send(boxLabel("1000000021").toLatin1() + "\r\n" + exportLabel("1000000049").toLatin1() + "\r\n");
        // One demo item and three scans. Waiting for the count is needed because the bytes arrive
        // through the event loop.
        QTRY_COMPARE(detail->qryRequisicaoProdutoItem.recordCount(), 4);
        reader.send(boxLabel("1000000006").toLatin1() + "\r\n");
        QTRY_COMPARE(m_fixture->messageBoxes().texts().size(), 1);
    });
    QCOMPARE(items(), 4);
    QVERIFY(m_fixture->messageBoxes().texts().first().contains("esta Cancelada no Sistema!"));
    QVERIFY(m_fixture->errorWindow().errors().isEmpty());
}

// A packet that ends in CR LF is complete and goes to the layouts, whatever it holds. Without that
// ending it is dropped as an unfinished reading, with a message of its own.
void TestBarcodeReading::readerPacketsOfBadInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("messages");
    // Nothing between the line ends is no reading, so it passes in silence, and so do blanks.
    QTest::newRow("empty packet") << QByteArray("\r\n") << QStringList{};
    QTest::newRow("blanks only") << QByteArray("   \r\n") << QStringList{};
    // Control characters count like any others: three of them and two printable ones make the
    // length of 5.
    QTest::newRow("control characters") << QByteArray("\x01\x02\x1b[A\r\n")
                                        << QStringList{"Tamanho(5) do Código de Barras não cadastrado!"};
    // 30 bytes, one character each, so the 30-position layout applies. Its box field, positions 5
    // to 14, holds DROP TABLE, which is looked up as plain text and not found.
    QTest::newRow("random bytes of a registered length")
        << QByteArray("\xff\xfe';DROP TABLE x;--\x80\x81\x82\x83\x84\x86\x87\x88\x89\x8a\x8b\r\n")
        << QStringList{"Operação não Permitida! Caixa \"DROP TABLE\" não foi localizada na Produção!"};
    // The line end is there, so the 300 characters are judged by their length and not dropped as
    // unfinished.
    QTest::newRow("longer than any layout") << QByteArray(300, '7') + "\r\n"
                                            << QStringList{"Tamanho(300) do Código de Barras não cadastrado!"};
    QTest::newRow("2,000 bytes without a line end")
        << QByteArray(2000, '7')
        << QStringList{"O leitor enviou uma leitura incompleta ou longa demais, que foi descartada. Leia a etiqueta "
                       "novamente."};
    // Eight bytes are the start of a label whose rest never comes. They must not become the
    // beginning of the next one.
    QTest::newRow("a label cut short")
        << QByteArray("20041000")
        << QStringList{"O leitor enviou uma leitura incompleta ou longa demais, que foi descartada. Leia a etiqueta "
                       "novamente."};
}

void TestBarcodeReading::readerPacketsOfBadInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, messages);
    PseudoTerminal reader;
    addReader(reader.devicePath());
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        reader.send(bytes);
        // The clerk scans the next label a moment later.
        if (!bytes.endsWith("\r\n"))
            QTest::qWait(800);
        // A good code after it is read as usual: the bad one left nothing behind.
        reader.send(boxLabel("1000000020").toLatin1() + "\r\n");
        // The demo item and the good label. The bad input must not have added an item.
        QTRY_COMPARE(detail->qryRequisicaoProdutoItem.recordCount(), 2);
    });
    QCOMPARE(m_fixture->messageBoxes().texts(), messages);
    QCOMPARE(items(), 2);
    QVERIFY(m_fixture->errorWindow().errors().isEmpty());
}

void TestBarcodeReading::unpluggedReaderIsReportedOnce()
{
    auto reader = std::make_unique<PseudoTerminal>();
    const QString device = reader->devicePath();
    addReader(device);
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        QVERIFY(detail->ComPortLeitor.isOpen());
        // Destroying the pseudo-terminal takes the device away while the port is open, as pulling
        // the plug does.
        reader.reset();
        QTRY_VERIFY(!detail->ComPortLeitor.isOpen());
        // Leaves the event loop running a little longer, so that a second report would show up in
        // the comparison below.
        QTest::qWait(20);
        // The keyboard still works.
        scanInto(detail, boxLabel("1000000020"));
        QCOMPARE(detail->qryRequisicaoProdutoItem.recordCount(), 2);
    });
    // The list has exactly one entry, naming the device that was lost.
    QCOMPARE(m_fixture->messageBoxes().texts(),
             QStringList{"Porta de Comunicação parametrizada \"" + device
                         + "\" não existe ou está indisponível.\nO leitor volta a funcionar sozinho assim que for "
                           "conectado de novo; enquanto isso, digite os códigos das etiquetas."});
    QVERIFY(m_fixture->errorWindow().errors().isEmpty());
}

void TestBarcodeReading::burstFromTheReaderLosesNothing()
{
    // 500 leftover boxes of the order's product in the requisition's warehouse.
    const int boxes = 500;
    // One transaction for all the inserts spares a commit for each of the 500 rows.
    m_fixture->db().startTransaction();
    // Lots 1000 to 1499 hold boxes 1100000000 to 1100000499. They were produced three days ago,
    // before the requisition's date, so the rule on the production date lets them through.
    for (int i = 0; i < boxes; ++i)
        m_fixture->exec("INSERT INTO kelta_pcp.lote_entrada (id_lote_entrada, codigo_empresa, numero_caixa,"
                        " sequencial_produto, peso, quantidade, codigo_almoxarifado, data_producao, id_parametro_lote,"
                        " especie_movimento, bloqueado, expedido, cancelado)"
                        " VALUES (:id, 1, :caixa, 14, 10, 1, 2, SYSDATE - 3, 2, 'PRD', 0, 0, 0)",
                        {{"id", 1000 + i}, {"caixa", 1100000000.0 + i}});
    m_fixture->db().commit();
    PseudoTerminal reader;
    addReader(reader.devicePath());
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        QByteArray burst;
        for (int i = 0; i < boxes; ++i)
            burst += boxLabel(QString::number(1100000000 + i)).toLatin1() + "\r\n";
        // The whole burst is handed over at once, so labels wait in the port while earlier ones
        // are being stored.
        reader.send(burst);
        // 500 new items and the one of the demo data. The limit is a minute because every label
        // goes through all the item rules.
        QTRY_COMPARE_WITH_TIMEOUT(detail->qryRequisicaoProdutoItem.recordCount(), boxes + 1, 60000);
    });
    QVERIFY(m_fixture->messageBoxes().texts().isEmpty());
    QVERIFY(m_fixture->errorWindow().errors().isEmpty());
    // Counting distinct lots shows that each box arrived, which a repeated box could hide in a
    // plain count. Lots from 1000 up are the ones made above.
    QCOMPARE(m_fixture
                 ->value("select count(distinct id_lote_entrada) from kelta_ven.requisicao_produto_item"
                         " where id_requisicao_produto = 1005 and id_lote_entrada >= 1000")
                 .toInt(),
             boxes);
}

void TestBarcodeReading::readerIsOnlyForWorkstationsWithASerialPort()
{
    PseudoTerminal reader;
    // The device works and is registered. Only the flag for a workstation without a serial port
    // keeps it closed.
    addReader(reader.devicePath(), 1);
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        QVERIFY(detail->B_Leitor->isVisible());
        // The button stays in its place but cannot be used, and no message explains it.
        QVERIFY(!detail->B_Leitor->isEnabled());
        QVERIFY(!detail->ComPortLeitor.isOpen());
    });
    QVERIFY(m_fixture->messageBoxes().texts().isEmpty());
}

void TestBarcodeReading::closingTheWindowReleasesTheReader()
{
    PseudoTerminal reader;
    addReader(reader.devicePath());
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) { QVERIFY(detail->ComPortLeitor.isOpen()); });
    // The closed window is still an object under the list, so its port can be examined afterwards.
    QVERIFY(!m_screens.list().findChild<TF_RequisicaoProdutoDetalhe *>()->ComPortLeitor.isOpen());
    // The port's settings were stored as it closed.
    ComPort stored;
    // A second port reads the file from the test's folder. That it gets the device name shows that
    // closing wrote the settings there.
    stored.loadSettings(m_temp.filePath("kelta/PORT.INI"));
    QCOMPARE(stored.portName(), reader.devicePath());
}

void TestBarcodeReading::leitorSetsUpThePortAgain()
{
    PseudoTerminal reader;
    addReader(reader.devicePath());
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        QString shown;
        // Has to be in place before the click: the dialog is modal, and the click does not return
        // until it is closed.
        ModalWatcher settings([&](QWidget *dialog) {
            shown = dialog->objectName();
            auto *baudRate = dialog->findChild<QComboBox *>(QStringLiteral("baudRate"));
            baudRate->setFocus();
            // Selected first so that the typed rate replaces the old one instead of being added to
            // it.
            baudRate->lineEdit()->selectAll();
            QTest::keyClicks(baudRate->lineEdit(), "19200");
            QTest::keyClick(baudRate->lineEdit(), Qt::Key_Return);
        });
        QTest::mouseClick(detail->B_Leitor, Qt::LeftButton);
        // The name stays empty if no dialog came up, so this also proves that the watcher ran.
        QCOMPARE(shown, QString("PortSettingsDialog"));
        QCOMPARE(detail->ComPortLeitor.settings().baudRate, 19200);
        // The port has to be open again with the new rate once the dialog is gone.
        QVERIFY(detail->ComPortLeitor.isOpen());
        // The reader keeps working on the port set up again.
        reader.send(boxLabel("1000000020").toLatin1() + "\r\n");
        QTRY_COMPARE(detail->qryRequisicaoProdutoItem.recordCount(), 2);
    });
    ComPort stored;
    stored.loadSettings(m_temp.filePath("kelta/PORT.INI"));
    // The new rate is kept in the file too, not just in the open port.
    QCOMPARE(stored.settings().baudRate, 19200);
    QVERIFY(m_fixture->messageBoxes().texts().isEmpty());
}

void TestBarcodeReading::inItemWindow(const std::function<void(TF_RequisicaoProdutoItem *)> &act)
{
    // The date has to change before the window opens, since the item window works on the
    // requisition as it was loaded.
    dateToday(*m_fixture, 1002);
    m_screens.inNewItem(1002, act);
}

// The item window opens the reader while it shows and releases it when it closes; a box
// label read fills the item's box, product and weight.
void TestBarcodeReading::itemWindowReadsBoxesOnItsOwnPort()
{
    PseudoTerminal reader;
    addReader(reader.devicePath());
    // Kept so that the port can be checked after the window has closed.
    TF_RequisicaoProdutoItem *shown = nullptr;
    inItemWindow([&](TF_RequisicaoProdutoItem *item) {
        shown = item;
        QVERIFY(item->B_Leitor->isEnabled());
        QVERIFY(item->ComPortLeitor.isOpen());
        reader.send(boxLabel("1000000003").toLatin1() + "\r\n");
        // Waits for the box number. Product and weight are set by the same reading and can then be
        // compared at once.
        QTRY_COMPARE(item->edNumeroCaixa->text(), QString("1000000003"));
        QCOMPARE(item->edCodigoProduto->text(), QString("2001"));
        // The weight is shown with a decimal comma.
        QCOMPARE(item->edPeso->text(), QString("18,45"));
    });
    QVERIFY(!shown->ComPortLeitor.isOpen());
    // Only messages that mention a box count here. Others that the window may show are left out of
    // the comparison.
    QCOMPARE(m_fixture->messageBoxes().texts().filter("Caixa"), QStringList());
    QVERIFY(m_fixture->errorWindow().errors().isEmpty());
}

void TestBarcodeReading::palletCodesFromTheReader_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("pallet");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("messages");
    // The first character goes, and so do the leading zeros: P00000000012345 becomes 12345.
    QTest::newRow("a pallet label") << "P00000000012345"
                                    << "12345"
                                    << "2001 - CONTRA FILE BOVINO RESFRIADO" << QStringList();
    // Which letter comes first makes no difference, and a number without leading zeros is read the
    // same way.
    QTest::newRow("any prefix") << "X12345"
                                << "12345"
                                << "2001 - CONTRA FILE BOVINO RESFRIADO" << QStringList();
    // This pallet has no single product to name, so the label shows Misto instead of a code and
    // description.
    QTest::newRow("a mixed pallet") << "P12346"
                                    << "12346"
                                    << "Misto" << QStringList();
    // A failed lookup leaves both fields empty, so no data of another pallet stays on view.
    QTest::newRow("an unknown pallet") << "P99999"
                                       << ""
                                       << "" << QStringList{"Pallet não encontrado !"};
}

// In pallet reading a code read is a pallet label, looked up as read: its first character
// is the label's prefix.
void TestBarcodeReading::palletCodesFromTheReader()
{
    QFETCH(QString, code);
    QFETCH(QString, pallet);
    QFETCH(QString, product);
    QFETCH(QStringList, messages);
    inItemWindow([&](TF_RequisicaoProdutoItem *item) {
        item->cbPallet->setFocus();
        // The space key switches the box as a clerk would, so the window's own handlers turn
        // pallet reading on.
        QTest::keyClick(item->cbPallet, Qt::Key_Space);
        // The code goes directly to the handler, so this test needs neither a reader nor a
        // registered port.
        item->DataPacketLeitorPacket(code);
        QCOMPARE(item->pnlDadosPallet->edPallet->text(), pallet);
        QCOMPARE(item->pnlDadosPallet->lbProdutoPallet->text(), product);
    });
    QCOMPARE(m_fixture->messageBoxes().texts(), messages);
    QVERIFY(m_fixture->errorWindow().errors().isEmpty());
}

QTEST_MAIN(TestBarcodeReading)
#include "tst_barcodereading.moc"
