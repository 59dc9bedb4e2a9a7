#pragma once

#include "data/BancoDados.h"
#include "data/DisponibilidadeServico.h"
#include "data/RegistroPonto.h"
#include "data/Tabela.h"
#include "regras/GuardaRelogio.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ArquivoConfiguracao;
class ComprovanteEstacao;
class PainelGradiente;
class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class RotuloSombreado;
class TEdit;
class TMaskEdit;
class TMREnter;

// The terminal window: where employees identify themselves and punch. It wires its controls
// to the handlers below; the punch decision and its writes live in RegistroPonto.
class TF_Pri : public QWidget
{
    Q_OBJECT

public:
    // `caminhoPrograma` is the program file's path: the station settings file lies beside it.
    explicit TF_Pri(const QString &caminhoPrograma, QWidget *pai = nullptr);
    ~TF_Pri() override;

    // The start-up of the window, step by step; a failure goes to the general error report
    // and the steps after it do not run, but the window still opens.
    void FormCreate();

    // Controls, named as the rest of the program refers to them.
    RotuloSombreado *JvgLabel1;
    PainelGradiente *GradientLabel1;
    QLabel *Label2;
    TEdit *Edit1;
    QLabel *Label3;
    TMaskEdit *MaskEdit1;
    QLabel *JvDBImage1;
    QLabel *Label1;
    QFrame *Bevel1;
    QLabel *DBText1;
    QTextEdit *Memo1;
    PainelGradiente *JvGradient1;
    RotuloSombreado *JvgLabel2;
    QLabel *Direitos;
    QLabel *Sincronia; // shown by a legal register whose computer clock runs unsynchronised
    QPushButton *BBloqueio;
    QPushButton *SpeedButton1;
    QTimer *Timer1;
    TMREnter *MREnter1;

    BancoDados Database1;
    Tabela Table2;        // Funcionar, by Codigo
    Tabela Table3;        // Parametro, its first row
    Tabela TUsuarios;     // Usuarios, by Usuario
    RegistroPonto Pontos; // the day query EPontos and the number query EPontos1
    DisponibilidadeServico m_servico{Database1}; // a legal register's service events

    // The lines of the message panel.
    QStringList linhasDoPainel() const;

    // Handlers.
    void Edit1KeyDown(QKeyEvent *evento, bool &tratada);
    void Edit1Exit();
    void MaskEdit1KeyDown(QKeyEvent *evento, bool &tratada);
    void MaskEdit1Exit();
    void Fechar1Click();
    void Timer1Timer();
    void BBloqueioClick();
    void Minimizar1Click();
    void Restaurar1Click();

    // True when the current time lies inside one of the four punch windows.
    bool DentroDoHorario();
    // The lock flag: 1 locked (the state at start), 0 unlocked by a manager.
    int travamento() const;
    const GuardaRelogio &guarda() const { return m_guarda; }

Q_SIGNALS:
    // Start-up could not prepare the database: the program must end.
    void fimPedido();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void contextMenuEvent(QContextMenuEvent *evento) override;

private:
    void criaControles();
    void FormClose();
    void mostraPainel(const QStringList &linhas);
    void mostraFuncionarioAtual();
    bool identificacaoLiberada();
    bool verificacaoLigada();
    void defineTravamento(int valor);
    void passoGuarda();
    void passoBloqueio();
    void passoSincronia();
    void identificaDigitado();
    void identificaCartao();
    void guardaIdentificado();
    void naoEncontrado(const QStringList &linhas);
    void cancelaOperacao();
    void voltaAoInicio();
    // What follows a committed punch once its panel shows: sealing the journal entry, then
    // the worker's receipt. Either can fail without touching the punch, which is recorded
    // already.
    void depoisDaBatida(const EntradaDiario &entrada);
    // Runs one step of an identification or a punch; a failure returns the window to idle
    // (see falhaNoAtendimento) before its box shows.
    void atende(const std::function<void()> &passo);
    void falhaNoAtendimento(const QString &mensagem, const QStringList &linhas);
    // Shows a box asked for by a timer tick once the tick has returned: a box opened inside
    // the tick's handler would hold the timer (and the clock line) until it closes.
    void caixaDepoisDoTique(std::function<void()> caixa, bool sempre = false);
    void relataDefeitosDoHorario(const QStringList &defeitos);
    // The worker's receipt of the punch just journaled, made once the panel has been shown.
    void agendaComprovante(const EntradaDiario &entrada);

    // The employee found by the identification in progress, as the employee table held it
    // then: a punch is only ever recorded for this employee, and every outcome, failure or
    // cancel forgets it.
    struct Identificado
    {
        FuncionarioPonto funcionario;
        QString senha;
    };
    std::optional<Identificado> m_identificado;

    QString m_caminhoPrograma;
    std::unique_ptr<ArquivoConfiguracao> m_configuracao;
    std::unique_ptr<ComprovanteEstacao> m_comprovantes;
    GuardaRelogio m_guarda;
    bool m_fechado = false;
    bool m_guardaDisparada = false;       // the clock guard's message was shown: the program ends
    bool m_falhaGravacaoRelatada = false; // the settings file's write failure was reported
    bool m_caixaDoTimerAberta = false;    // one error box at a time from the ticks
    // The window is moving the focus itself (back to the code field): the fields' exit
    // handling must not run for that move.
    bool m_voltandoAoInicio = false;
    QStringList m_defeitosDoHorarioRelatados; // punch-window values reported as not a time
    bool m_registroLegal = false;             // a complete employer record: a legal punch register
};
