/*
 * Loads a workstation's serial-device settings from the database and turns the reader part of them
 * into an open serial port. CarregaParametroPeriferico runs settingsStatement, and fill copies the
 * row into the record through SettingsRow, which normalises port names, parity and flow control.
 * ConfiguraPortaLeitor then closes the port, checks its device, applies the settings through
 * configuracaoLeitor and opens it. FechaPorta is the counterpart: it stores the port's settings in
 * PORT.INI before closing, and a workstation without a database row is later set up from that
 * file. The remaining routines map port names to devices, word the user's messages and find the
 * settings folder.
 */
#include "devices/Rotinas.h"

#include "platform/db/Query.h"
#include "platform/db/SqlLines.h"
#include "platform/serial/DataPacket.h"
#include "platform/serial/SerialDevice.h"
#include "platform/ui/MessageService.h"
#include "services/ModuleSettings.h"
#include "services/U_Datamodule_Library.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <cmath>

namespace {

const QString portIni = QStringLiteral("PORT.INI");

// A column that exists on both levels is taken from the scale item (PBI) and falls back to the
// workstation's row (P) when the item leaves it null; the last three fall back to the scale model
// (B) instead. The joins are outer, so a workstation without any scale item still gets its reader
// settings. That is also why the filter reads NVL(PBI.PADRAO,1): with no item PADRAO is null, and
// a plain PBI.PADRAO = 1 would drop the row.
const QStringList settingsStatement = sqlLines(R"(
    SELECT /*ROTINASBALANCA*/
           NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER,
           NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,
           NVL(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA,
           NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,
           NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB,
           NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,
           NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO,
           NVL(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,
           NVL(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING,
           NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,
           NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO,
           NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,
           NVL(PBI.PARIDADE, P.PARIDADE) PARIDADE,
           NVL(PBI.PORTA, P.PORTA) PORTA,
           NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,
           NVL(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,
           NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) QUANTIDADE_VERIFICACAO_PESO,
           NVL(PBI.SLEEP, P.SLEEP) SLEEP,
           NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,
           NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) UTILIZA_ESTABILIZACAO_BALANCA,
           NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) VARIACAO_VERIFICACAO_PESO,
           NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA, NVL(B.ROTINA, 'G') ROTINA,
           P.UTILIZA_ESTABILIZACAO_BALANCAO,
           P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR, P.STRING_FIM_LEITOR, P.BITS_SEGUNDOS_LEITOR,
           P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR, P.USA_SPOOL_IMPRESSAO_ETIQUETA,
           P.TERMINAL_SEM_PORTA_SERIAL, P.PARIDADE_LEITOR, P.CONTROLE_FLUXO_LEITOR,
           P.NUMERO_DECIMAIS_MEDICAO_PH, P.POSICAO_INICIO_MEDICAO_PH, P.TAMANHO_MEDICAO_PH,
           P.STRING_FIM_LEITOR_PH, P.STRING_INICIO_LEITOR_PH, P.CONTROLE_FLUXO_LEITOR_PH,
           P.BITS_PARADA_LEITOR_PH, P.PARIDADE_LEITOR_PH, P.BITS_DADOS_LEITOR_PH, P.BITS_SEGUNDOS_LEITOR_PH,
           P.PORTA_LEITOR_PH, P.TIPO_LEITOR_PH, P.UTILIZA_RFID, P.UTILIZA_LEITOR_PH,
           P.EQUIP_CLAS_CONFIRMACAO_AUTO, P.EQUIP_CLAS_CARC_INI_STR, P.EQUIP_CLAS_CARC_FIM_STR,
           P.EQUIP_CLAS_PORTA, P.EQUIP_CLAS_BITS_SEGUNDOS, P.EQUIP_CLAS_BITS_DADOS, P.EQUIP_CLAS_PARIDADE,
           P.EQUIP_CLAS_BITS_PARADA, P.EQUIP_CLAS_CONTROLE_FLUXO, P.EQUIP_CLAS_INICIO_TOUCINHO,
           P.EQUIP_CLAS_TAMANHO_TOUCINHO, P.EQUIP_CLAS_INICIO_LOMBO, P.EQUIP_CLAS_TAMANHO_LOMBO,
           P.EQUIP_CLAS_INICIO_PCM, P.EQUIP_CLAS_TAMANHO_PCM,
           PBI.COMANDO_LEITURA_BALANCA, PBI.PROTOCOLO_CAPTURA_PESO, P.TROCAR_PROD_BALANCA_ZERADA,
           PBI.COMUNICACAO, PBI.ID_PARAMETRO_BALANCA_ITEM, PBI.DETECTAR_PORTA_SERIAL, PBI.IP, PBI.IP_PORTA,
           P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2, P.TERMINAL_DIF,
           NVL(PBI.TAMANHO_BUFFER,0) TAMANHO_BUFFER, P.ENVIAR_FEEDBACK_LEITOR_SERIAL,
           P.TIPO_LEITOR_2, P.PORTA_LEITOR_2, P.BITS_SEGUNDOS_LEITOR_2, P.BITS_DADOS_LEITOR_2,
           P.PARIDADE_LEITOR_2, P.BITS_PARADA_LEITOR_2, P.CONTROLE_FLUXO_LEITOR_2,
           P.STRING_INICIO_LEITOR_2, P.STRING_FIM_LEITOR_2, P.ENV_FEEDBACK_LEITOR_SERIAL_2, P.ATIVA_LEITOR_2,
           P.ID_PARAMETRO_BALANCA,
           NVL(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,
           NVL(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) POSICAO_INICIO_SEQ_PESAGEM,
           NVL(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM
      FROM KELTA_PCP.PARAMETRO_BALANCA P
      LEFT JOIN KELTA_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA
      LEFT JOIN KELTA_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA
     WHERE P.ESTACAO = :NOME_ESTACAO
       AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
       AND NVL(PBI.PADRAO,1) = 1
)");

// Reads the columns of one settings row by the conversions the record uses.
class SettingsRow
{
public:
    // Keeps a reference and reads whatever row the query stands on at each call, so the query must
    // be open, on a row, and outlive this object.
    explicit SettingsRow(Query &query) : m_query(query) {}

    QString text(const char *column) const { return m_query.field(QLatin1String(column)).asString(); }
    QString upper(const char *column) const { return text(column).toUpper(); }
    // Keeps one character of a longer text; an empty text stays empty.
    QString first(const char *column) const { return text(column).left(1); }
    // Exactly 1 counts as true; 0, 2 or any other number is false.
    bool isOne(const char *column) const { return number(column) == 1; }
    // Rounds to the nearest whole number, halves away from zero, where a plain cast would cut off
    // the fraction: 7.6 gives 8, not 7.
    qint32 int32(const char *column) const { return qint32(std::lround(number(column))); }
    qint16 int16(const char *column) const { return qint16(std::lround(number(column))); }
    // Keeps the fraction, which the stop bits need: 1.5 is a valid setting.
    double real(const char *column) const { return number(column); }
    // A whole number still held as a double, for example 2.5 becomes 3.0.
    double rounded(const char *column) const { return std::round(number(column)); }
    TParidadePeriferico parity(const char *column) const { return parityFromText(text(column)); }
    TControleFluxo flow(const char *column) const { return flowControlFromText(text(column)); }
    QString port(const char *column) const { return portNameFromText(text(column)); }
    // Hands over the field's value without converting it to a number or text; used for the two
    // record identifiers.
    QVariant value(const char *column) const { return m_query.field(QLatin1String(column)).value(); }

private:
    double number(const char *column) const { return m_query.field(QLatin1String(column)).asFloat(); }
    Query &m_query;
};

// Overwrites the record from one row. The names passed here must match the column names or aliases
// of settingsStatement, and the method picked for each decides its conversion, so a new setting
// needs a line in the statement, a field in the record and a line here.
void fill(TParametrizacaoPeriferico &p, const SettingsRow &r)
{
    // Set nowhere else in this code: a record that still has false found no row, and
    // ConfiguraPortaLeitor then turns to PORT.INI.
    p.Parametrizado = true;
    p.ArmazenaBuffer = r.isOne("ARMAZENA_BUFFER");
    p.Balanca = r.upper("NOME_MODELO_BALANCA");
    p.TipoRotinaBalanca = r.upper("ROTINA");
    p.PortaComunicacao = r.port("PORTA");
    p.TempoEspera = r.int32("SLEEP");
    p.CaracterEstab = r.first("CARACTER_ESTAB");
    p.CaracterOsc = r.first("CARACTER_ZERADA");
    p.MascaraStringPeso = r.text("MASCARA_STRING_PESO");
    p.UtilizaEstabilizacaoBalanca = r.int32("UTILIZA_ESTABILIZACAO_BALANCA");
    p.UtilizaEstabilizacaoBalancao = r.int32("UTILIZA_ESTABILIZACAO_BALANCAO");
    p.TamanhoBuffer = r.int32("TAMANHO_BUFFER");
    p.TamanhoString = r.int32("TAMANHO_STRING");
    p.NumeroDecimais = r.int32("NUMERO_DECIMAIS");
    p.CaracterInicio = r.int32("INICIO_STRING");
    p.CaracterFim = r.int32("FIM_STRING");
    p.PosicoesInicioPeso = r.int32("POSICOES_PESO");
    p.PosicoesInicioEstab = r.int32("POSICOES_ESTAB");
    p.QuantidadeVerificacaoPeso = r.int32("QUANTIDADE_VERIFICACAO_PESO");
    p.VariacaoVerificacaoPeso = r.rounded("VARIACAO_VERIFICACAO_PESO");
    p.BitsSegundos = r.int32("BITS_SEGUNDOS");
    p.BitsDados = r.int32("BITS_DADOS");
    p.BitsParada = r.real("BITS_PARADA");
    p.Paridade = r.parity("PARIDADE");
    p.ControleFluxo = r.flow("CONTROLE_FLUXO");
    p.IntervaloPeso = r.int32("INTERVALO_PESO");
    // Reader port names go through portNameFromText, so "com3" is stored as "COM3" while "ttyACM0"
    // keeps its case.
    p.PortaComunicacaoLeitor = r.port("PORTA_LEITOR");
    p.TipoLeitor = r.text("TIPO_LEITOR");
    p.StringInicioLeitor = r.text("STRING_INICIO_LEITOR");
    p.StringFimLeitor = r.text("STRING_FIM_LEITOR");
    p.BitsSegundosLeitor = r.int32("BITS_SEGUNDOS_LEITOR");
    p.BitsDadosLeitor = r.int32("BITS_DADOS_LEITOR");
    p.BitsParadaLeitor = r.real("BITS_PARADA_LEITOR");
    p.ParidadeLeitor = r.parity("PARIDADE_LEITOR");
    p.ControleFluxoLeitor = r.flow("CONTROLE_FLUXO_LEITOR");
    p.EnviarFeedBackLeitorSerial = r.int32("ENVIAR_FEEDBACK_LEITOR_SERIAL");
    p.FormaEnvioPeso = r.int32("FORMA_ENVIO_PESO");
    p.PosicaoInicioIndicadorPesagem = r.int32("POSICAO_INICIO_SEQ_PESAGEM");
    p.TamanhoIndicadorPesagem = r.int32("TAMANHO_SEQ_PESAGEM");
    p.AtivaLeitor2 = r.int32("ATIVA_LEITOR_2");
    p.PortaComunicacaoLeitor2 = r.port("PORTA_LEITOR_2");
    p.TipoLeitor2 = r.text("TIPO_LEITOR_2");
    p.StringInicioLeitor2 = r.text("STRING_INICIO_LEITOR_2");
    p.StringFimLeitor2 = r.text("STRING_FIM_LEITOR_2");
    p.BitsSegundosLeitor2 = r.int32("BITS_SEGUNDOS_LEITOR_2");
    p.BitsDadosLeitor2 = r.int32("BITS_DADOS_LEITOR_2");
    p.BitsParadaLeitor2 = r.real("BITS_PARADA_LEITOR_2");
    p.ParidadeLeitor2 = r.parity("PARIDADE_LEITOR_2");
    p.ControleFluxoLeitor2 = r.flow("CONTROLE_FLUXO_LEITOR_2");
    p.EnviarFeedBackLeitorSerial2 = r.int32("ENV_FEEDBACK_LEITOR_SERIAL_2");
    p.PortaComunicacaoLeitorPH = r.port("PORTA_LEITOR_PH");
    p.TipoLeitorPH = r.text("TIPO_LEITOR_PH");
    p.BitsSegundosLeitorPH = r.int32("BITS_SEGUNDOS_LEITOR_PH");
    p.BitsDadosLeitorPH = r.int32("BITS_DADOS_LEITOR_PH");
    p.BitsParadaLeitorPH = r.real("BITS_PARADA_LEITOR_PH");
    p.ParidadeLeitorPH = r.parity("PARIDADE_LEITOR_PH");
    p.ControleFluxoLeitorPH = r.flow("CONTROLE_FLUXO_LEITOR_PH");
    p.TerminalPossuiLeitorPH = r.int32("UTILIZA_LEITOR_PH");
    p.StringInicioLeitorPH = r.text("STRING_INICIO_LEITOR_PH");
    p.StringFimLeitorPH = r.text("STRING_FIM_LEITOR_PH");
    p.TamanhoMedicaoPH = r.int32("TAMANHO_MEDICAO_PH");
    p.PosicaoInicioMedicaoPH = r.int32("POSICAO_INICIO_MEDICAO_PH");
    p.NumeroDecimaisMedicaoPH = r.int32("NUMERO_DECIMAIS_MEDICAO_PH");
    p.UsaSpoolImpressaoEtiqueta = r.isOne("USA_SPOOL_IMPRESSAO_ETIQUETA");
    p.TerminalSemPortaSerial = r.int32("TERMINAL_SEM_PORTA_SERIAL");
    p.utilizaRFID = r.int32("UTILIZA_RFID");
    p.EquipClasConfirmacaoAuto = r.isOne("EQUIP_CLAS_CONFIRMACAO_AUTO");
    p.EquipClasCarcIniStr = r.text("EQUIP_CLAS_CARC_INI_STR");
    p.EquipClasCarcFimStr = r.text("EQUIP_CLAS_CARC_FIM_STR");
    p.EquipClasPortaComunicacao = r.port("EQUIP_CLAS_PORTA");
    p.EquipClasBitsSegundos = r.int32("EQUIP_CLAS_BITS_SEGUNDOS");
    p.EquipClasBitsDados = r.int32("EQUIP_CLAS_BITS_DADOS");
    p.EquipClasBitsParada = r.rounded("EQUIP_CLAS_BITS_PARADA");
    p.EquipClasParidade = r.parity("EQUIP_CLAS_PARIDADE");
    p.EquipClasControleFluxo = r.flow("EQUIP_CLAS_CONTROLE_FLUXO");
    p.PosicaoInicialToucinho = r.int16("EQUIP_CLAS_INICIO_TOUCINHO");
    p.TamanhoToucinho = r.int16("EQUIP_CLAS_TAMANHO_TOUCINHO");
    p.PosicaoInicialLombo = r.int16("EQUIP_CLAS_INICIO_LOMBO");
    p.TamanhoLombo = r.int16("EQUIP_CLAS_TAMANHO_LOMBO");
    p.PosicaoCarneMagra = r.int16("EQUIP_CLAS_INICIO_PCM");
    p.TamanhoCarneMagra = r.int16("EQUIP_CLAS_TAMANHO_PCM");
    p.ComandoLeituraPrix = r.int16("COMANDO_LEITURA_BALANCA");
    p.protocoloBalancaPrix = r.int16("PROTOCOLO_CAPTURA_PESO");
    p.trocarProdBalancaZerada = r.int16("TROCAR_PROD_BALANCA_ZERADA");
    p.protocoloCapturaPeso = r.int16("PROTOCOLO_CAPTURA_PESO");
    p.portaImpressora1 = r.text("PORTA_IMPRESSORA_1");
    p.portaImpressora2 = r.text("PORTA_IMPRESSORA_2");
    p.balancaComunicacao = r.text("COMUNICACAO");
    p.balancaIP = r.text("IP");
    p.balancaIpPorta = r.int16("IP_PORTA");
    p.terminalDIF = r.int16("TERMINAL_DIF");
    p.detectar_porta_serial = r.int16("DETECTAR_PORTA_SERIAL");
    p.id_parametro_balanca_item = r.value("ID_PARAMETRO_BALANCA_ITEM");
    p.id_parametro_balanca = r.value("ID_PARAMETRO_BALANCA");
}

// A workstation's port name ("COM3", "com3"), its number captured; device names
// ("ttyACM0") are case-sensitive and never match.
QRegularExpressionMatch workstationPortName(const QString &name)
{
    // Static, so the expression is compiled once. The number may not start with zero: "COM10"
    // captures "10", but "COM0" and "COM03" do not match and are treated as device names.
    static const QRegularExpression pattern(QStringLiteral("^COM([1-9][0-9]*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name);
}

void warn(const QString &text)
{
    MessageService::show({QStringLiteral(".:: Advertência ::."), text, QMessageBox::Warning, QMessageBox::Ok});
}

// A port the user may not open needs the administrator; any other cause, a look at the
// reader and its cable.
QString unavailablePortText(const QString &portName, SerialDevice::Availability reason)
{
    // Both values are passed to one arg call, so a percent sequence inside the port name is not
    // replaced a second time. The device file is shown beside the name because the administrator
    // has to grant access to that file: "COM1" alone may stand for /dev/ttyS0 or for a mapped
    // device.
    if (reason == SerialDevice::Availability::NotAllowed)
        return QStringLiteral("Sem permissão para abrir a porta de comunicação \"%1\" (%2). Peça ao administrador "
                              "para incluir o usuário no grupo dialout.")
            .arg(portName, deviceOfPort(portName));
    return QStringLiteral("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.").arg(portName);
}

// A folder made only of spaces counts as blank. Any other folder is used exactly as given, and
// since the file name is appended directly to it, it must end in a separator, as the result of
// PastaConfiguracao does.
QString configuredFolder(const QString &folder) { return folder.trimmed().isEmpty() ? PastaConfiguracao() : folder; }

} // namespace

// Compares the whole text without trimming it. There is no error result: whatever is not one of
// the four names tested, an empty text included, comes out as ppEspaco.
TParidadePeriferico parityFromText(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper == QLatin1String("NENHUM"))
        return TParidadePeriferico::ppNenhum;
    if (upper == QLatin1String("PAR"))
        return TParidadePeriferico::ppPar;
    // The accented letter is outside ASCII, so this literal is built with QStringLiteral;
    // QLatin1String would read its UTF-8 bytes as two separate characters and never match.
    if (upper == QStringLiteral("ÍMPAR"))
        return TParidadePeriferico::ppImpar;
    if (upper == QLatin1String("MARCA"))
        return TParidadePeriferico::ppMarca;
    return TParidadePeriferico::ppEspaco;
}

// Any text other than the two names, an empty one included, means no flow control.
TControleFluxo flowControlFromText(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper == QLatin1String("HARDWARE"))
        return TControleFluxo::cfHardware;
    if (upper == QLatin1String("SOFTWARE"))
        return TControleFluxo::cfSoftware;
    return TControleFluxo::cfNenhum;
}

QString portNameFromText(const QString &text) { return workstationPortName(text).hasMatch() ? text.toUpper() : text; }

QString deviceOfPort(const QString &portName)
{
    // A slash marks a complete path, which is used untouched; this test comes before the COM
    // pattern and the /dev/ prefix, so a path is never prefixed twice.
    if (portName.contains(u'/'))
        return portName;
    const QRegularExpressionMatch match = workstationPortName(portName);
    if (!match.hasMatch())
        return QStringLiteral("/dev/") + portName;
    // The key is rebuilt from the captured number, so "com3" and "COM3" both look up serial/COM3
    // whatever case the caller used.
    const QString key = QStringLiteral("serial/COM") + match.captured(1);
    const QString mapped = QSettings(ModuleSettings::settingsFile(), QSettings::IniFormat).value(key).toString();
    // Workstation ports count from 1 and the ttyS devices from 0, hence the subtraction: without a
    // mapping, "COM3" becomes /dev/ttyS2. The settings file is read at each call, so a changed
    // mapping needs no restart of this code.
    return mapped.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1) : mapped;
}

// Binds both keys and uses the first row at most. With no row the default record is returned, its
// Parametrizado still false; a database error is not caught here and reaches the caller.
TParametrizacaoPeriferico CarregaParametroPeriferico(int company, const QString &workstation)
{
    TParametrizacaoPeriferico settings;
    Query query(moduleDatabase());
    query.setSql(settingsStatement);
    query.setParam(QStringLiteral("NOME_ESTACAO"), workstation);
    query.setParam(QStringLiteral("CODIGO_EMPRESA"), company);
    query.open();
    if (!query.eof())
        fill(settings, SettingsRow(query));
    return settings;
}

// Works on a copy of the port's current settings and returns it. Speed and data bits replace the
// port's own only when they are acceptable; port name, stop bits, parity and flow control are
// replaced in any case.
SerialSettings configuracaoLeitor(const TParametrizacaoPeriferico &settings, SerialSettings port)
{
    port.portName = settings.PortaComunicacaoLeitor;
    // Only these speeds are taken from the record. A record with 57600, or 0 for an empty column,
    // keeps the speed the port already had.
    switch (settings.BitsSegundosLeitor) {
    case 2400:
    case 4800:
    case 9600:
    case 14400:
    case 19200:
    case 38400:
        port.baudRate = settings.BitsSegundosLeitor;
        break;
    default:
        break;
    }
    // The enumeration's values are the bit counts themselves, so the cast is valid exactly inside
    // this range: 7 becomes Data7, while 0 leaves the port's data bits alone.
    if (settings.BitsDadosLeitor >= 5 && settings.BitsDadosLeitor <= 8)
        port.dataBits = QSerialPort::DataBits(settings.BitsDadosLeitor);
    // Comparing doubles with == works here because 1 and 1.5 are both exact in binary. Every value
    // other than these two selects two stop bits.
    port.stopBits = settings.BitsParadaLeitor == 1 ? QSerialPort::OneStop
        : settings.BitsParadaLeitor == 1.5         ? QSerialPort::OneAndHalfStop
                                                   : QSerialPort::TwoStop;
    switch (settings.ParidadeLeitor) {
    case TParidadePeriferico::ppNenhum:
        port.parity = QSerialPort::NoParity;
        break;
    case TParidadePeriferico::ppPar:
        port.parity = QSerialPort::EvenParity;
        break;
    case TParidadePeriferico::ppImpar:
        port.parity = QSerialPort::OddParity;
        break;
    case TParidadePeriferico::ppMarca:
        port.parity = QSerialPort::MarkParity;
        break;
    case TParidadePeriferico::ppEspaco:
        port.parity = QSerialPort::SpaceParity;
        break;
    }
    switch (settings.ControleFluxoLeitor) {
    case TControleFluxo::cfNenhum:
        port.flowControl = QSerialPort::NoFlowControl;
        break;
    case TControleFluxo::cfHardware:
        port.flowControl = QSerialPort::HardwareControl;
        break;
    case TControleFluxo::cfSoftware:
        port.flowControl = QSerialPort::SoftwareControl;
        break;
    }
    return port;
}

// Returns true only once the port is open. The settings are taken by value because the port name
// may be replaced below without touching the caller's record. The order matters: close, find the
// port name, check its device, apply the settings, open.
bool ConfiguraPortaLeitor(ComPort &port, DataPacket &packet, TParametrizacaoPeriferico settings)
{
    const QString folder = PastaConfiguracao();
    // Gives the port the same name-to-device mapping that portAvailability uses, so the check
    // below and the opening refer to the same device file.
    port.deviceOf = deviceOfPort;
    // Must come before PORT.INI is read: closing an open port writes its current settings there,
    // so a workstation without a database row gets back what the port was just using rather than
    // an older state. It also frees the device, which this program would otherwise hold itself
    // during the check.
    FechaPorta(port);
    if (!settings.Parametrizado) {
        port.loadSettings(folder + portIni);
        // The availability check and its message read the name from the record, so the name loaded
        // from the file is copied into it.
        settings.PortaComunicacaoLeitor = port.portName();
    }
    const SerialDevice::Availability availability = portAvailability(settings.PortaComunicacaoLeitor);
    if (availability != SerialDevice::Availability::Available) {
        AvisaPortaIndisponivel(settings.PortaComunicacaoLeitor, availability);
        return false;
    }
    // Without a database row the port keeps what loadSettings gave it; applying the empty record
    // would overwrite the port name, stop bits, parity and flow control with its defaults.
    if (settings.Parametrizado)
        port.setSettings(configuracaoLeitor(settings, port.settings()));
    try {
        // The packet is attached and given its delimiters before the port opens, so the first
        // bytes that arrive already meet the right setup.
        packet.setComPort(&port);
        packet.startString = settings.StringInicioLeitor.toLatin1();
        packet.stopString = settings.StringFimLeitor.toLatin1();
        port.open();
        // Drops what was buffered around the opening, so that the first code does not begin with
        // leftovers.
        port.clearBuffers();
        return true;
    } catch (const std::exception &) {
        // The device can still be taken or unplugged between the check and the opening; the caller
        // learns of that through the result alone, with no message.
        return false;
    }
}

void GravaConfiguracaoPorta(const ComPort &port, const QString &folder, const QString &file)
{
    try {
        port.storeSettings(configuredFolder(folder) + file);
    } catch (const std::exception &) {
        // The last manual set-up is a convenience: losing it must not stop the reader.
    }
}

// Does nothing on a closed port, so it can be called without a check, as ConfiguraPortaLeitor
// does, and the file is not overwritten from a port that was never opened.
void FechaPorta(ComPort &port)
{
    if (!port.isOpen())
        return;
    // The empty folder selects PastaConfiguracao, the same place ConfiguraPortaLeitor loads from.
    // A failed write does not stop the closing.
    GravaConfiguracaoPorta(port, QString(), portIni);
    // Bytes received but not yet read are discarded here, not delivered.
    port.clearBuffers();
    port.close();
}

SerialDevice::Availability portAvailability(const QString &portName)
{
    return SerialDevice::availability(deviceOfPort(portName));
}

// A port that exists but is in use or not allowed also gives false; use portAvailability when the
// cause matters.
bool PortaSerialExiste(const QString &portName)
{
    return portAvailability(portName) == SerialDevice::Availability::Available;
}

void AvisaPortaIndisponivel(const QString &portName, SerialDevice::Availability reason)
{
    warn(unavailablePortText(portName, reason));
}

// Always uses the wording for a missing device, never the one about permissions, and adds the
// advice on a second line.
void warnReaderUnplugged(const QString &portName)
{
    warn(unavailablePortText(portName, SerialDevice::Availability::Missing)
         + QStringLiteral("\nO leitor volta a funcionar sozinho assim que for conectado de novo; enquanto isso, "
                          "digite os códigos das etiquetas."));
}

void warnDiscardedReading()
{
    warn(QStringLiteral("O leitor enviou uma leitura incompleta ou longa demais, que foi descartada. "
                        "Leia a etiqueta novamente."));
}

// Exactly 1 takes the singular wording; every other count, such as 3, goes into the plural one.
// Nothing is filtered here, so the caller decides whether a count of 0 is worth a message.
void warnUnreadLabels(qsizetype count)
{
    warn(count == 1
             ? QStringLiteral("1 etiqueta lida pelo leitor não foi processada. Leia-a novamente.")
             : QStringLiteral("%1 etiquetas lidas pelo leitor não foram processadas. Leia-as novamente.").arg(count));
}

QString PastaConfiguracao()
{
    // Per user and kept across reboots, so each clerk keeps the port they set up. The XDG
    // base directories ignore a relative XDG_STATE_HOME.
    const QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable gives an empty text, which is not an absolute path, so it leads to the
    // default below the home folder as well.
    const QString base =
        QDir::isAbsolutePath(stateHome) ? stateHome : QDir::home().filePath(QStringLiteral(".local/state"));
    const QString folder = QDir(base).filePath(QStringLiteral("kelta"));
    if (!QDir(folder).exists()) {
        // The parents are made first because mkdir creates a single level. Only the last folder
        // gets the owner-only permissions; the execute right is what lets the owner enter it.
        // Neither result is checked: if creation fails the path is still returned, and the later
        // write to it is what fails.
        QDir().mkpath(base);
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The trailing separator is part of the contract, since callers append the file name directly:
    // folder + portIni gives .../kelta/PORT.INI.
    return folder + QDir::separator();
}

// Any answer other than Yes counts as a refusal.
bool ConfirmaExclusao(const QString &question)
{
    return MessageService::show({QStringLiteral(".:: Excluir Registro ::."), question, QMessageBox::Question,
                                 QMessageBox::Yes | QMessageBox::No})
        == QMessageBox::Yes;
}
