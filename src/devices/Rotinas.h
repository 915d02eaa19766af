#pragma once

#include "platform/serial/ComPort.h"
#include "platform/serial/SerialDevice.h"

#include <QString>
#include <QVariant>

class DataPacket;

// Per-workstation settings of the plant's serial devices (scales, barcode readers, pH
// reader, classification device, label printers), and the routines that set up, open,
// store and close a barcode reader's port. The record is shared with the host's other
// programs: this module reads only the reader fields and TerminalSemPortaSerial.

enum class TParidadePeriferico : quint8 { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum class TControleFluxo : quint8 { cfNenhum, cfHardware, cfSoftware };

struct TParametrizacaoPeriferico
{
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    QString Balanca;
    QString TipoRotinaBalanca;
    QString PortaComunicacao;
    qint32 TempoEspera = 0;
    QString CaracterEstab;
    QString CaracterOsc;
    QString MascaraStringPeso;
    qint32 UtilizaEstabilizacaoBalanca = 1;
    qint32 UtilizaEstabilizacaoBalancao = 1;
    qint32 TamanhoBuffer = 0;
    qint32 TamanhoString = 0;
    qint32 NumeroDecimais = 0;
    qint32 CaracterInicio = 0;
    qint32 CaracterFim = 0;
    qint32 PosicoesInicioPeso = 0;
    qint32 PosicoesInicioEstab = 0;
    qint32 QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0;
    qint32 BitsSegundos = 0;
    qint32 BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxo = TControleFluxo::cfNenhum;
    qint32 IntervaloPeso = 0;
    QString PortaComunicacaoLeitor;
    QString TipoLeitor;
    QString StringInicioLeitor;
    QString StringFimLeitor;
    qint32 BitsSegundosLeitor = 0;
    qint32 BitsDadosLeitor = 0;
    double BitsParadaLeitor = 0;
    TParidadePeriferico ParidadeLeitor = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitor = TControleFluxo::cfNenhum;
    qint32 EnviarFeedBackLeitorSerial = 0;
    qint32 FormaEnvioPeso = 0;
    qint32 PosicaoInicioIndicadorPesagem = 0;
    qint32 TamanhoIndicadorPesagem = 0;
    qint32 AtivaLeitor2 = 0;
    QString PortaComunicacaoLeitor2;
    QString TipoLeitor2;
    QString StringInicioLeitor2;
    QString StringFimLeitor2;
    qint32 BitsSegundosLeitor2 = 0;
    qint32 BitsDadosLeitor2 = 0;
    double BitsParadaLeitor2 = 0;
    TParidadePeriferico ParidadeLeitor2 = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitor2 = TControleFluxo::cfNenhum;
    qint32 EnviarFeedBackLeitorSerial2 = 0;
    QString PortaComunicacaoLeitorPH;
    QString TipoLeitorPH;
    qint32 BitsSegundosLeitorPH = 0;
    qint32 BitsDadosLeitorPH = 0;
    double BitsParadaLeitorPH = 0;
    TParidadePeriferico ParidadeLeitorPH = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitorPH = TControleFluxo::cfNenhum;
    qint32 TerminalPossuiLeitorPH = 0;
    QString StringInicioLeitorPH;
    QString StringFimLeitorPH;
    qint32 TamanhoMedicaoPH = 0;
    qint32 PosicaoInicioMedicaoPH = 0;
    qint32 NumeroDecimaisMedicaoPH = 0;
    bool UsaSpoolImpressaoEtiqueta = false;
    qint32 TerminalSemPortaSerial = 0;
    qint32 utilizaRFID = 0;
    bool EquipClasConfirmacaoAuto = false;
    QString EquipClasCarcIniStr;
    QString EquipClasCarcFimStr;
    QString EquipClasPortaComunicacao;
    qint32 EquipClasBitsSegundos = 0;
    qint32 EquipClasBitsDados = 0;
    double EquipClasBitsParada = 0;
    TParidadePeriferico EquipClasParidade = TParidadePeriferico::ppNenhum;
    TControleFluxo EquipClasControleFluxo = TControleFluxo::cfNenhum;
    qint16 PosicaoInicialToucinho = 0;
    qint16 TamanhoToucinho = 0;
    qint16 PosicaoInicialLombo = 0;
    qint16 TamanhoLombo = 0;
    qint16 PosicaoCarneMagra = 0;
    qint16 TamanhoCarneMagra = 0;
    qint16 ComandoLeituraPrix = 0;
    qint16 protocoloBalancaPrix = 0;
    qint16 trocarProdBalancaZerada = 0;
    qint16 protocoloCapturaPeso = 0;
    QString portaImpressora1;
    QString portaImpressora2;
    QString balancaComunicacao;
    QString balancaIP;
    qint16 balancaIpPorta = 0;
    qint16 terminalDIF = 0;
    qint16 detectar_porta_serial = 0;
    QVariant id_parametro_balanca_item;
    QVariant id_parametro_balanca;
};

// The database's parity and flow-control texts, compared in upper case (accents too).
TParidadePeriferico parityFromText(const QString &text);
TControleFluxo flowControlFromText(const QString &text);
// A port name as the record keeps it: a workstation's name ("com3") in upper case; a device
// path ("/dev/ttyUSB0", a link under /dev/serial/by-id) or a bare device name ("ttyACM0") as
// it was written, since device names are case-sensitive.
QString portNameFromText(const QString &text);
// The device file of a port name: a path as it is; "COMn" as the machine's settings file
// maps it (`serial/COMn`), else /dev/ttyS<n-1>; any other name under /dev.
QString deviceOfPort(const QString &portName);

// The workstation's settings in the company; `Parametrizado` false when it has none.
TParametrizacaoPeriferico CarregaParametroPeriferico(int company, const QString &workstation);

// The reader settings applied to a port's settings (values outside the tables leave the
// port's own).
SerialSettings configuracaoLeitor(const TParametrizacaoPeriferico &settings, SerialSettings port);

// Sets up the reader port from the settings (or, for a workstation without settings, from
// PORT.INI) and opens it; a device that cannot be opened (missing, in use, not allowed) is
// reported with its cause, any other failure is silent.
bool ConfiguraPortaLeitor(ComPort &port, DataPacket &packet, TParametrizacaoPeriferico settings);
// Stores the port's settings in folder + file (PastaConfiguracao when the folder is blank);
// a failure is ignored.
void GravaConfiguracaoPorta(const ComPort &port, const QString &folder, const QString &file);
// Stores the settings of an open port in PORT.INI and closes it.
void FechaPorta(ComPort &port);
// Whether the port's device can be opened now, and if not, why.
SerialDevice::Availability portAvailability(const QString &portName);
bool PortaSerialExiste(const QString &portName);
// Tells the user why the reader port cannot be opened: that they may not open it and who
// can change that, or (for any other reason) that it is missing or held by another program.
void AvisaPortaIndisponivel(const QString &portName, SerialDevice::Availability reason);
// Tells the user that the reader went away, that it comes back by itself once plugged in
// again, and that labels can be typed meanwhile.
void warnReaderUnplugged(const QString &portName);
// Tells the user how many labels the reader read but the window did not handle.
void warnUnreadLabels(qsizetype count);
// A line from the reader that was no label (cut short, or garbage without its end).
void warnDiscardedReading();
// The user's own settings folder, $XDG_STATE_HOME/kelta/ (~/.local/state/kelta/ by
// default), created when missing with its parents and open to its owner only; ends in a
// separator.
QString PastaConfiguracao();
// Asks to confirm a deletion; true for Yes.
bool ConfirmaExclusao(const QString &question);
