#include "terminal/TF_Pri.h"

#include "common/ArquivoConfiguracao.h"
#include "common/Erro.h"
#include "common/FormatoRegional.h"
#include "common/Funcoes.h"
#include "common/InfoArquivo.h"
#include "common/RelatorioErro.h"
#include "common/Relogio.h"
#include "common/SincroniaRelogio.h"
#include "common/Sistema.h"
#include "comprovante/ComprovanteEstacao.h"
#include "config/ConfiguraBanco.h"
#include "config/ValidaOperador.h"
#include "data/ErroBanco.h"
#include "data/RegistroLegal.h"
#include "data/SeloDiario.h"
#include "regras/HorarioPonto.h"
#include "regras/Identificacao.h"
#include "ui/PainelGradiente.h"
#include "ui/RotuloSombreado.h"
#include "ui/TEdit.h"
#include "ui/TMREnter.h"
#include "ui/TMaskEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>

namespace {

const QColor kVerdeDinheiro(192, 220, 192);
// The receipt is made this long after the punch's panel was set, so that the panel is on the
// screen before the signature's work begins.
constexpr int kAtrasoComprovanteMs = 50;
const QString kSim = QStringLiteral("S");

// The panel after a failure: it says what became of the punch, never what the last
// employee's punch did.
const QStringList kLinhasNadaGravado = {QStringLiteral("ERRO: NADA FOI GRAVADO !"),
                                        QStringLiteral("FAVOR DIGITAR O CÓDIGO NOVAMENTE"),
                                        QStringLiteral("E TECLAR <ENTER>!")};
const QStringList kLinhasGravacaoIncerta = {QStringLiteral("ERRO: A MARCAÇÃO PODE NÃO"),
                                            QStringLiteral("TER SIDO GRAVADA. CONFIRA"),
                                            QStringLiteral("ANTES DE MARCAR DE NOVO !")};
const QStringList kLinhasCodigoInvalido = {QStringLiteral("CÓDIGO DE FUNCIONÁRIO INVÁLIDO..."),
                                           QStringLiteral("FAVOR DIGITAR O CÓDIGO NOVAMENTE"),
                                           QStringLiteral("E TECLAR <ENTER>!")};
// A legal register takes no punch from an employee without a CPF.
const QStringList kLinhasSemCpf = {QStringLiteral("CPF NÃO CADASTRADO !"),
                                   QStringLiteral("PROCURE O DEPARTAMENTO PESSOAL."),
                                   QStringLiteral("NADA FOI GRAVADO !")};

// The designed fonts, by the metric twins that Debian ships.
QFont fonte(const char *familia, int pixels, bool negrito = false)
{
    QFont f(QString::fromLatin1(familia));
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}
QFont tahoma(int pixels, bool negrito = false)
{
    return fonte("Liberation Sans", pixels, negrito);
}

QLabel *rotulo(QWidget *pai, const char *nome, const QString &texto, const QRect &onde,
               const QFont &f)
{
    auto *label = new QLabel(texto, pai);
    label->setObjectName(QString::fromLatin1(nome));
    label->setGeometry(onde);
    label->setFont(f);
    return label;
}

// The code and password fields: flat, coloured, every character shown as "#".
template <typename Campo>
Campo *campoSecreto(QWidget *pai, const char *nome, const QRect &onde, const QString &dica)
{
    auto *campo = new Campo(pai);
    campo->setObjectName(QString::fromLatin1(nome));
    campo->setGeometry(onde);
    campo->setFrame(false);
    campo->setFont(fonte("Liberation Sans", 21, true));
    campo->setEchoMode(QLineEdit::Password);
    campo->setStyleSheet(QStringLiteral("background-color: rgb(240, 202, 166); color: black; "
                                        "lineedit-password-character: 35;"));
    campo->setToolTip(dica);
    return campo;
}

} // namespace

TF_Pri::TF_Pri(const QString &caminhoPrograma, QWidget *pai)
    : QWidget(pai, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint),
      Table2(Database1, QStringLiteral("Funcionar.DB")),
      Table3(Database1, QStringLiteral("Parametro.DB")),
      TUsuarios(Database1, QStringLiteral("Usuarios.DB")), Pontos(Database1),
      m_caminhoPrograma(caminhoPrograma)
{
    criaControles();
    Table2.defineCampoIndice(QStringLiteral("Codigo"));
    TUsuarios.defineCampoIndice(QStringLiteral("Usuario"));
}

TF_Pri::~TF_Pri()
{
    FormClose();
}

void TF_Pri::criaControles()
{
    setObjectName(QStringLiteral("TF_Pri"));
    setFixedSize(552, 408);
    move(screen()->availableGeometry().center() - rect().center());
    setFont(tahoma(12));

    JvgLabel1 = new RotuloSombreado(this);
    JvgLabel1->setObjectName(QStringLiteral("JvgLabel1"));
    JvgLabel1->setGeometry(0, 0, 552, 45);
    QFont arialExtra = fonte("Liberation Sans", 35, true);
    arialExtra.setWeight(QFont::ExtraBold);
    JvgLabel1->setFont(arialExtra);
    JvgLabel1->defineCores(QColor(0, 0, 128), QColor(128, 128, 128), kVerdeDinheiro);
    JvgLabel1->defineProfundidadeSombra(3);

    GradientLabel1 = new PainelGradiente(this);
    GradientLabel1->setObjectName(QStringLiteral("GradientLabel1"));
    GradientLabel1->setGeometry(0, 45, 552, 40);
    GradientLabel1->setFont(fonte("DejaVu Sans", 19));
    GradientLabel1->defineCores(kVerdeDinheiro, Qt::white, QColor(128, 0, 0));
    GradientLabel1->setText(QStringLiteral("Nome da Empresa"));

    Label2 = rotulo(this, "Label2", QStringLiteral("Codigo Funcionário"), {8, 96, 143, 18},
                    tahoma(15, true));
    Edit1 = campoSecreto<TEdit>(this, "Edit1", {8, 116, 153, 30},
                                QStringLiteral("Número do funcionario"));
    Label3 = rotulo(this, "Label3", QStringLiteral("Senha:"), {180, 96, 51, 18}, tahoma(15, true));
    MaskEdit1 = campoSecreto<TMaskEdit>(this, "MaskEdit1", {180, 116, 105, 30},
                                        QStringLiteral("Senha do funcionário"));

    JvDBImage1 = new QLabel(this);
    JvDBImage1->setObjectName(QStringLiteral("JvDBImage1"));
    JvDBImage1->setGeometry(412, 92, 133, 105);
    JvDBImage1->setAlignment(Qt::AlignCenter);
    JvDBImage1->setFocusPolicy(Qt::StrongFocus);

    Label1 = rotulo(this, "Label1", QStringLiteral("Nome do Funcionário:"), {8, 148, 162, 18},
                    tahoma(15, true));
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(8, 168, 393, 31);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    DBText1 = rotulo(this, "DBText1", QString(), {12, 171, 385, 25}, tahoma(21));
    DBText1->setStyleSheet(QStringLiteral("color: red;"));

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 212, 535, 125);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // Lines are laid out across the panel's width, so that centring centres them on it, and
    // never wrap.
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::NoWrap);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    Memo1->setFont(fonte("Liberation Serif", 24, true));
    Memo1->setStyleSheet(QStringLiteral("background-color: rgb(240, 250, 255); color: blue;"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    JvGradient1 = new PainelGradiente(this);
    JvGradient1->setObjectName(QStringLiteral("JvGradient1"));
    JvGradient1->setGeometry(4, 340, 333, 65);
    JvGradient1->defineCores(Qt::white, kVerdeDinheiro);

    JvgLabel2 = new RotuloSombreado(this);
    JvgLabel2->setObjectName(QStringLiteral("JvgLabel2"));
    JvgLabel2->setGeometry(8, 356, 325, 18);
    JvgLabel2->setFont(fonte("Liberation Serif", 16, true));
    JvgLabel2->defineCores(Qt::yellow, QColor(64, 64, 64));
    JvgLabel2->defineProfundidadeSombra(1);
    JvgLabel2->setText(QStringLiteral("***   PONTO   ELETRÔNICO   ***"));

    Direitos = rotulo(this, "Direitos", QString(), {6, 384, 325, 13}, tahoma(11));
    Direitos->setAlignment(Qt::AlignCenter);
    Direitos->setStyleSheet(QStringLiteral("color: grey; background: transparent;"));

    Sincronia = rotulo(this, "Sincronia", QStringLiteral("Relógio do computador não sincronizado"),
                       {8, 342, 325, 13}, tahoma(11));
    Sincronia->setAlignment(Qt::AlignCenter);
    Sincronia->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0); background: transparent;"));
    Sincronia->hide();

    BBloqueio = new QPushButton(QStringLiteral("!!! Bloqueado !!!"), this);
    BBloqueio->setObjectName(QStringLiteral("BBloqueio"));
    BBloqueio->setGeometry(344, 372, 113, 29);
    BBloqueio->setFocusPolicy(Qt::NoFocus);
    BBloqueio->setFont(tahoma(11, true));

    SpeedButton1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                   QStringLiteral("&Fechar"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(462, 342, 81, 59);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Pri::Fechar1Click);

    // Tab order: code field, password field, photo, message panel; nothing else takes focus.
    setTabOrder(Edit1, MaskEdit1);
    setTabOrder(MaskEdit1, JvDBImage1);
    setTabOrder(JvDBImage1, Memo1);

    Edit1->aoPressionarTecla = [this](QKeyEvent *e, bool &t) { Edit1KeyDown(e, t); };
    MaskEdit1->aoPressionarTecla = [this](QKeyEvent *e, bool &t) { MaskEdit1KeyDown(e, t); };
    Edit1->installEventFilter(this);
    MaskEdit1->installEventFilter(this);

    connect(BBloqueio, &QPushButton::clicked, this, &TF_Pri::BBloqueioClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TF_Pri::Timer1Timer);

    // Active from here on, so that the location dialog of start-up already has it.
    MREnter1 = new TMREnter(this);
    MREnter1->setClassList(TMREnter::classListPrincipal());

    Edit1->setFocus();
}

void TF_Pri::FormCreate()
{
    RelatorioErro::protege([this] {
        TSistema &sistema = Sistema();
        sistema.InfoArquivo = ReadFileInfo(m_caminhoPrograma);
        setWindowTitle(QStringLiteral("Cronimar - Sistema Integrado de Pontos"));
        m_configuracao = std::make_unique<ArquivoConfiguracao>(
            ArquivoConfiguracao::caminhoDaEstacao(m_caminhoPrograma));
        m_guarda.carrega(*m_configuracao, Relogio::agora());
        if (!ConfiguraBanco(Database1, m_caminhoPrograma, this)) {
            // The program ends: nothing after the set-up's own message is shown.
            Q_EMIT fimPedido();
            return;
        }
        JvgLabel1->setText(FormatoRegional::linhaDeData(Relogio::agora()));

        // The day query opens once on no employee; a failure here is not reported.
        try {
            if (!Database1.conectado())
                Database1.abre();
        } catch (const Erro &) {
        }
        Pontos.AbreDiaPonto(QString(), Relogio::agora().date());

        if (!Database1.conectado())
            Database1.abre();
        Table2.abre();
        Table3.abre();
        TUsuarios.abre();
        m_registroLegal = RegistroLegal::ativo(Database1);
        m_servico.inicia(m_registroLegal);

        JvDBImage1->hide();
        MaskEdit1->hide();
        Label3->hide();
        DBText1->hide();
        defineTravamento(1);
        BBloqueio->setVisible(verificacaoLigada());
        Direitos->setText(sistema.InfoArquivo.LegalCopyright);
        Timer1->setInterval(250);
        Timer1->start();
        GradientLabel1->setText(sistema.InfoArquivo.FileDescription);
        // Receipts a crash or a missing certificate left pending: a first batch once the
        // window is up.
        m_comprovantes = std::make_unique<ComprovanteEstacao>(
            Database1, ComprovanteEstacao::impressoraDaEstacao(*m_configuracao));
        QTimer::singleShot(kAtrasoComprovanteMs, this, [this] {
            if (m_comprovantes)
                m_comprovantes->emitePendentes(Relogio::agora());
        });
    });
}

void TF_Pri::agendaComprovante(const EntradaDiario &entrada)
{
    if (!m_comprovantes)
        return;
    // Nothing of it reaches the panel: a receipt that cannot be made now stays pending.
    QTimer::singleShot(kAtrasoComprovanteMs, this, [this, entrada] {
        if (m_comprovantes)
            m_comprovantes->aposMarcacao(entrada, Relogio::agora());
    });
}

bool TF_Pri::verificacaoLigada()
{
    // A legal register may not restrict punching to hours, whatever another program wrote
    // into the parameters.
    return !m_registroLegal && Table3.campo(QStringLiteral("UsaVerificacao")).asString() == kSim;
}

int TF_Pri::travamento() const
{
    return BBloqueio->property("tag").toInt();
}

void TF_Pri::defineTravamento(int valor)
{
    BBloqueio->setProperty("tag", valor);
}

bool TF_Pri::DentroDoHorario()
{
    // A value another program stored that is not a time leaves its window out, and a margin
    // that is not a number leaves every window out: the terminal keeps serving (a manager can
    // still unlock it) and the value is reported once, not at every tick.
    QStringList limites;
    QStringList defeitos;
    for (int i = 1; i <= 4; ++i) {
        try {
            limites << TextoDoLimite(
                Table3.campo(QStringLiteral("LimiteVodido%1").arg(i)).asTime());
        } catch (const Erro &e) {
            defeitos << e.mensagem();
        }
    }
    bool dentro = false;
    try {
        dentro = ::DentroDoHorario(
            limites, Table3.campo(QStringLiteral("LimiteVodidoAntes")).asFloat(),
            Table3.campo(QStringLiteral("LimiteVodidoDepois")).asFloat(), Relogio::agora().time());
    } catch (const Erro &e) {
        defeitos << e.mensagem();
    }
    relataDefeitosDoHorario(defeitos);
    return dentro;
}

void TF_Pri::relataDefeitosDoHorario(const QStringList &defeitos)
{
    if (defeitos == m_defeitosDoHorarioRelatados)
        return;
    m_defeitosDoHorarioRelatados = defeitos;
    if (defeitos.isEmpty())
        return;
    const QString texto =
        QStringLiteral("Os horários de marcação dos parâmetros têm um valor inválido: %1. Até "
                       "que seja corrigido, o horário afetado não libera a marcação")
            .arg(defeitos.join(QStringLiteral("; ")));
    caixaDepoisDoTique([texto] { RelatorioErro::mostra(texto); });
}

void TF_Pri::caixaDepoisDoTique(std::function<void()> caixa, bool sempre)
{
    // Qt does not deliver a timer's next tick while the handler of the previous one runs, so
    // a box opened inside the tick would stop the clock line behind it. From a queued call
    // the ticks go on; one such box at a time, unless `sempre` (the end of the program).
    QMetaObject::invokeMethod(
        this,
        [this, caixa = std::move(caixa), sempre] {
            if (m_caixaDoTimerAberta && !sempre)
                return;
            const bool antes = m_caixaDoTimerAberta;
            m_caixaDoTimerAberta = true;
            caixa();
            m_caixaDoTimerAberta = antes;
        },
        Qt::QueuedConnection);
}

void TF_Pri::Timer1Timer()
{
    try {
        JvgLabel1->setText(FormatoRegional::linhaDeData(Relogio::agora()));
        passoGuarda();
        // The lock display does not depend on the settings file: a file that cannot be
        // written for hours must not leave the lock button as it stood when the disk filled.
        passoBloqueio();
        passoSincronia();
    } catch (const Erro &e) {
        const QString mensagem = e.mensagem();
        caixaDepoisDoTique([mensagem] { RelatorioErro::mostra(mensagem); });
    } catch (const std::exception &e) {
        const QString mensagem = QString::fromLocal8Bit(e.what());
        caixaDepoisDoTique([mensagem] { RelatorioErro::mostra(mensagem); });
    }
}

void TF_Pri::passoGuarda()
{
    const QDateTime agora = Relogio::agora();
    if (!m_guarda.aceita(agora)) {
        // Ticks go on behind the message; only the first one shows it.
        if (!m_guardaDisparada) {
            m_guardaDisparada = true;
            caixaDepoisDoTique(
                [this] {
                    Mensagens::mostra(
                        Mensagens::Tipo::Erro,
                        QStringLiteral("Data e Hora do microcomputador é inválida, corrija !!!"));
                    Q_EMIT fimPedido();
                },
                true);
        }
        return;
    }
    try {
        m_guarda.grava(*m_configuracao, agora);
    } catch (const Erro &e) {
        // Reported once for as long as the file stays unwritable (a full or read-only disk):
        // a box at every tick, four a second, would keep the terminal from being used. The
        // ticks go on trying, and the first write that passes ends the episode. Ticks also
        // run while the box is open; none of them opens a second box.
        if (!m_falhaGravacaoRelatada) {
            m_falhaGravacaoRelatada = true;
            const QString mensagem = e.mensagem();
            caixaDepoisDoTique([mensagem] { RelatorioErro::mostra(mensagem); });
        }
        return;
    }
    m_falhaGravacaoRelatada = false;
}

void TF_Pri::passoBloqueio()
{
    if (verificacaoLigada())
        BBloqueio->setVisible(!DentroDoHorario());
    BBloqueio->setText(travamento() == 1 ? QStringLiteral("!!! Bloqueado !!!")
                                         : QStringLiteral("Desbloqueado"));
}

void TF_Pri::passoSincronia()
{
    // A legal register keeps its time within 30 s of the legal time: a clock that follows no
    // time source is pointed out, quietly, to whoever looks after the station.
    Sincronia->setVisible(m_registroLegal &&
                          SincroniaRelogio::estado() == SincroniaRelogio::Estado::NaoSincronizado);
}

void TF_Pri::BBloqueioClick()
{
    RelatorioErro::protege([this] {
        if (travamento() == 0) {
            defineTravamento(1);
            return;
        }
        if (!ValidaOperador(TUsuarios))
            return;
        if (Sistema().NivelUsuario == 1)
            defineTravamento(0);
        else
            Mensagens::mostra(Mensagens::Tipo::Aviso,
                              QStringLiteral("Nível de Usuário não permitido !!!"));
    });
}

void TF_Pri::Minimizar1Click()
{
    RelatorioErro::protege([this] {
        if (verificacaoLigada())
            defineTravamento(1);
        showMinimized();
    });
}

void TF_Pri::Restaurar1Click()
{
    RelatorioErro::protege([this] {
        if (verificacaoLigada())
            defineTravamento(1);
        showNormal();
        raise();
        activateWindow();
    });
}

void TF_Pri::contextMenuEvent(QContextMenuEvent *evento)
{
    // The window's own menu: restore, minimise (both lock a terminal under punch hours) and
    // close.
    QMenu PopupMenu1(this);
    PopupMenu1.setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1.addAction(QStringLiteral("Restaurar"), this, &TF_Pri::Restaurar1Click);
    PopupMenu1.addAction(QStringLiteral("Minimizar"), this, &TF_Pri::Minimizar1Click);
    PopupMenu1.addSeparator();
    PopupMenu1.addAction(QStringLiteral("Fechar"), this, &TF_Pri::Fechar1Click);
    PopupMenu1.exec(evento->globalPos());
}

QStringList TF_Pri::linhasDoPainel() const
{
    const QString texto = Memo1->toPlainText();
    return texto.isEmpty() && Memo1->document()->blockCount() <= 1 ? QStringList()
                                                                   : texto.split(QLatin1Char('\n'));
}

void TF_Pri::mostraPainel(const QStringList &linhas)
{
    Memo1->setPlainText(linhas.join(QLatin1Char('\n')));
    // Every line centred.
    QTextCursor cursor(Memo1->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat formato;
    formato.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(formato);
}

void TF_Pri::mostraFuncionarioAtual()
{
    DBText1->setText(Table2.campo(QStringLiteral("Nome")).asString());
    QPixmap foto;
    foto.loadFromData(Table2.campo(QStringLiteral("Foto")).asBytes());
    if (!foto.isNull()) {
        // Scaled to the frame's device pixels, so that a photo stays sharp on a screen scaled
        // to 150 % or 200 % instead of being scaled down to the design's pixels and up again.
        const qreal razao = JvDBImage1->devicePixelRatioF();
        foto =
            foto.scaled(JvDBImage1->size() * razao, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        foto.setDevicePixelRatio(razao);
    }
    JvDBImage1->setPixmap(foto);
}

bool TF_Pri::eventFilter(QObject *objeto, QEvent *evento)
{
    // Leaving a field runs its exit handling, whatever moved the focus; a focus lost because
    // the window itself lost activation (a message box, another program) is no exit, nor is
    // a move the window makes itself on its way back to idle.
    if (evento->type() == QEvent::FocusOut && !m_fechado && !m_voltandoAoInicio) {
        const auto razao = static_cast<QFocusEvent *>(evento)->reason();
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
            if (objeto == Edit1)
                Edit1Exit();
            else if (objeto == MaskEdit1)
                MaskEdit1Exit();
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void TF_Pri::Edit1KeyDown(QKeyEvent *evento, bool &tratada)
{
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        tratada = true;
        focusNextChild();
    } else if (evento->key() == Qt::Key_Escape) {
        tratada = true;
        Edit1->clear();
        // Nobody is identified while the code field is being typed into.
        m_identificado.reset();
        MaskEdit1->clear();
    }
}

void TF_Pri::MaskEdit1KeyDown(QKeyEvent *evento, bool &tratada)
{
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        tratada = true;
        focusNextChild();
    } else if (evento->key() == Qt::Key_Escape) {
        tratada = true;
        cancelaOperacao();
    }
}

bool TF_Pri::identificacaoLiberada()
{
    // Open when the check is off, inside a punch window, or unlocked by a manager; each test
    // is made only when the ones before did not decide.
    return !verificacaoLigada() || DentroDoHorario() || travamento() == 0;
}

void TF_Pri::atende(const std::function<void()> &passo)
{
    try {
        passo();
        m_servico.respondeu();
    } catch (const ErroBanco &e) {
        m_servico.falhou(e);
        falhaNoAtendimento(e.mensagem(),
                           e.gravacaoIncerta() ? kLinhasGravacaoIncerta : kLinhasNadaGravado);
    } catch (const Erro &e) {
        falhaNoAtendimento(e.mensagem(), kLinhasNadaGravado);
    } catch (const std::exception &e) {
        falhaNoAtendimento(QString::fromLocal8Bit(e.what()), kLinhasNadaGravado);
    }
}

void TF_Pri::falhaNoAtendimento(const QString &mensagem, const QStringList &linhas)
{
    // Whatever failed, the window goes back to idle before the box shows: nobody stays
    // identified, no password stays in the hidden field, and the panel and the name no longer
    // show the previous employee's punch, which a hurried person would take for their own.
    // The next key of the next person then lands in the code field.
    m_identificado.reset();
    mostraPainel(linhas);
    DBText1->clear();
    DBText1->hide();
    voltaAoInicio();
    RelatorioErro::mostra(mensagem);
    // The box, once closed, hands the focus back where it found it, which need not be the
    // code field when the failure came in the middle of a focus move.
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TF_Pri::Edit1Exit()
{
    if (m_voltandoAoInicio)
        return;
    atende([this] {
        // A new identification forgets the one before, whatever became of it.
        m_identificado.reset();
        MaskEdit1->clear();
        if (Edit1->text().isEmpty()) {
            Edit1->setFocus();
            return;
        }
        if (!identificacaoLiberada()) {
            mostraPainel({QStringLiteral("!!! ATENÇÃO !!!"),
                          QStringLiteral("SISTEMA BLOQUEADO, SOMENTE"),
                          QStringLiteral("COM SENHA GERENCIAL !")});
            JvDBImage1->hide();
            Edit1->clear();
            Edit1->setFocus();
            return;
        }
        if (Table3.campo(QStringLiteral("UsarCodigoBarras")).asString() == kSim)
            identificaCartao();
        else
            identificaDigitado();
    });
}

void TF_Pri::identificaDigitado()
{
    QString codigo;
    try {
        codigo = CodigoDigitado(Edit1->text());
    } catch (const Erro &e) {
        // The conversion's own words in the box; then the next person types as usual.
        falhaNoAtendimento(e.mensagem(), kLinhasCodigoInvalido);
        return;
    }
    Edit1->setText(codigo);
    if (!Table2.localizaChave(Edit1->text())) {
        naoEncontrado({QStringLiteral("CÓDIGO DE FUNCIONÁRIO NÃO EXISTE..."),
                       QStringLiteral("FAVOR DIGITAR O CÓDIGO NOVAMENTE"),
                       QStringLiteral("E TECLAR <ENTER>!")});
        return;
    }
    guardaIdentificado();
    mostraPainel({QString(), QStringLiteral("DIGITE SUA SENHA E TECLE <ENTER> !"),
                  QStringLiteral("<ESC> CANCELA OPERAÇÃO !")});
    mostraFuncionarioAtual();
    JvDBImage1->show();
    MaskEdit1->clear();
    MaskEdit1->show();
    Label3->show();
    MaskEdit1->setFocus(Qt::OtherFocusReason);
    DBText1->show();
}

void TF_Pri::identificaCartao()
{
    const CartaoLido cartao = SeparaCartao(Edit1->text());
    Edit1->setText(cartao.codigo);
    if (!Table2.localizaChave(Edit1->text())) {
        naoEncontrado({QStringLiteral("ERRO NA LEITURA DO CARTAO..."),
                       QStringLiteral("FAVOR PASSAR O CARTAO NOVAMENTE"),
                       QStringLiteral("E TECLAR <ENTER>!")});
        return;
    }
    guardaIdentificado();
    mostraPainel({});
    mostraFuncionarioAtual();
    JvDBImage1->show();
    DBText1->show();
    MaskEdit1->setText(cartao.senha);
    MaskEdit1Exit();
}

void TF_Pri::naoEncontrado(const QStringList &linhas)
{
    // The name display is left as it was: it may still show the last punch's employee.
    mostraPainel(linhas);
    JvDBImage1->hide();
    Edit1->clear();
    Edit1->setFocus();
}

void TF_Pri::guardaIdentificado()
{
    m_identificado = Identificado{
        FuncionarioPonto{Edit1->text(), Table2.campo(QStringLiteral("Nome")).asString(),
                         Table2.campo(QStringLiteral("CodigoTabela")).asString(),
                         Table2.campo(QStringLiteral("Cic")).asString()},
        Table2.campo(QStringLiteral("Senha")).asString()};
}

void TF_Pri::cancelaOperacao()
{
    m_identificado.reset();
    mostraPainel({QString(), QStringLiteral("OPERAÇÃO CANCELADA PELO USUÁRIO !")});
    DBText1->hide();
    voltaAoInicio();
}

void TF_Pri::voltaAoInicio()
{
    // The window moves the focus itself here: leaving the password field must not run the
    // punch again.
    const bool antes = m_voltandoAoInicio;
    m_voltandoAoInicio = true;
    MaskEdit1->clear();
    MaskEdit1->hide();
    Label3->hide();
    Edit1->clear();
    JvDBImage1->hide();
    Edit1->setFocus(Qt::OtherFocusReason);
    m_voltandoAoInicio = antes;
}

void TF_Pri::MaskEdit1Exit()
{
    if (m_voltandoAoInicio)
        return;
    atende([this] {
        const QString senha = MaskEdit1->text();
        if (!m_identificado || !SenhaConfere(senha, m_identificado->senha)) {
            // Nobody identified (the field was reached some other way) counts as a cancel.
            if (!m_identificado || senha.isEmpty())
                mostraPainel({QString(), QStringLiteral("OPERAÇÃO CANCELADA PELO USUÁRIO !")});
            else
                mostraPainel({QStringLiteral("SUA SENHA ESTÁ ERRADA !"),
                              QStringLiteral("FAVOR DIGITAR O CÓDIGO NOVAMENTE"),
                              QStringLiteral("E TECLAR <ENTER>!")});
            m_identificado.reset();
            DBText1->hide();
            voltaAoInicio();
            return;
        }

        // One reading of the clock: the moment recorded is the moment the panel shows, however
        // long the write waits for other stations.
        const QDateTime momento = Relogio::agora();
        const FuncionarioPonto funcionario = m_identificado->funcionario;
        m_identificado.reset();
        std::optional<Batida> batida;
        try {
            batida = Pontos.registra(funcionario, momento);
        } catch (const ErroSemCpf &) {
            // Not a failure of the station: the person is told why and goes to the office.
            mostraPainel(kLinhasSemCpf);
            DBText1->hide();
            voltaAoInicio();
            return;
        }
        if (batida) {
            const auto linhas =
                linhasDaBatida(*batida, momento.time().toString(QStringLiteral("hh:mm")));
            mostraPainel({linhas[0], linhas[1], linhas[2]});
        } else if (Pontos.ultimaSoNoDiario()) {
            // A legal register keeps the punch although the day's slots are filled.
            mostraPainel({QStringLiteral("MARCAÇÃO REGISTRADA ..."),
                          QStringLiteral("HORÁRIOS DO DIA JÁ PREENCHIDOS"),
                          QStringLiteral("HORÁRIO DA MARCAÇÃO: ") +
                              momento.time().toString(QStringLiteral("hh:mm"))});
        } else {
            mostraPainel({QString(), QStringLiteral("TODOS OS HORÁRIOS DESTE DIA"),
                          QStringLiteral("JÁ FORAM PREENCHIDOS !")});
        }
        voltaAoInicio();
        if (const std::optional<EntradaDiario> &entrada = Pontos.ultimaEntrada())
            depoisDaBatida(*entrada);
    });
}

void TF_Pri::depoisDaBatida(const EntradaDiario &entrada)
{
    // Once the event loop has painted the panel: the employee is not kept waiting for it.
    QTimer::singleShot(0, this, [this, entrada] {
        try {
            SeloDiario(Database1).sela(entrada.nsr, entrada.hash,
                                       ArquivoConfiguracao::nomeComputador());
        } catch (const Erro &e) {
            // The entry stays unsealed until the next punch seals the journal past it, and
            // `ponto-admin verificar` lists it meanwhile.
            qWarning("O registro %lld do diário não foi selado: %s", entrada.nsr,
                     qPrintable(e.mensagem()));
        }
    });
    agendaComprovante(entrada);
}

void TF_Pri::Fechar1Click()
{
    close();
}

void TF_Pri::closeEvent(QCloseEvent *evento)
{
    FormClose();
    evento->accept();
}

void TF_Pri::FormClose()
{
    if (m_fechado)
        return;
    m_fechado = true;
    Timer1->stop();
    m_servico.encerra();
    m_comprovantes.reset();
    m_configuracao.reset();
    Pontos.EPontos().fecha();
    Table2.fecha();
    Pontos.EPontos1().fecha();
    Table3.fecha();
    TUsuarios.fecha();
    Database1.fecha();
}
