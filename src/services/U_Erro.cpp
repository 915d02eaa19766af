#include "services/U_Erro.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalRun.h"
#include "services/U_Datamodule_Library.h"
#include "services/U_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

SharedWindow<TF_Erro> F_Erro;

namespace {

QString messageOf(const std::exception &error)
{
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error))
        return database->text();
    return QString::fromUtf8(error.what());
}

const QString recordInconsistencies =
    QStringLiteral("BEGIN  KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
const QString clearInconsistencies = QStringLiteral("BEGIN  KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; "
                                                    " DELETE KELTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");

void runBlock(const QString &block)
{
    Query query(moduleDatabase());
    query.setSql(block);
    query.exec();
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("color: navy; background: white;"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    connect(SpeedButton1, &QToolButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(80, 20, 20, 12);
    layout->addWidget(Memo1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    layout->addLayout(buttons);

    Copiarinformaestcnicas1 = new QAction(QStringLiteral("Copiar informações técnicas"), this);
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(technicalInformation()); });
    Fechar1 = new QAction(QStringLiteral("Fechar"), this);
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({Qt::Key_Return, Qt::Key_Enter});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    connect(Fechar1, &QAction::triggered, this, &QDialog::accept);
    addAction(Fechar1);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(Copiarinformaestcnicas1);
        menu.addAction(Fechar1);
        menu.exec(Memo1->mapToGlobal(at));
    });
}

void TF_Erro::Translate(const std::exception &error)
{
    const QString message = messageOf(error);
    if (message.contains(QLatin1String("CTB_ONLINE")))
        listAccountingInconsistencies();
    else
        showTranslated(message);
}

void TF_Erro::showTranslated(const QString &message)
{
    sMensagemTecnica = message;
    Query query(moduleDatabase());
    query.setSql(QStringLiteral("select kelta.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    query.setParam(QStringLiteral("1"), message);
    query.open();
    Memo1->setPlainText(query.field(QStringLiteral("mensagem")).asString());
    query.close();
    execReturningFocus(*this);
}

void TF_Erro::listAccountingInconsistencies()
{
    runBlock(recordInconsistencies);
    // The work table is emptied whatever happens to the list.
    try {
        TF_ProcessarContabilizacaoInconsistencia window;
        window.Q_Inconsistencia.close();
        window.Q_Inconsistencia.open();
        if (!window.Q_Inconsistencia.isEmpty())
            execReturningFocus(window);
    } catch (...) {
        runBlock(clearInconsistencies);
        throw;
    }
    runBlock(clearInconsistencies);
}

QString TF_Erro::technicalInformation() const
{
    return QStringList{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                       QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica}
        .join(u'\n');
}
