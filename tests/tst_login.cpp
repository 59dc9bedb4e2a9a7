/*
 * Drives ValidaOperador against a temporary SQLite folder of enciphered operators and checks what
 * it returns, the messages it shows and the user, group and level it leaves in Sistema().
 * OperadorDeTeste, an application-wide event filter, answers each showing of the TF_LoginSistema
 * dialog with the next Tentativa of a Roteiro, using real key events. CapturaMensagens swaps in a
 * message display that records each text with a letter for its kind. initTestCase builds and opens
 * the Usuarios table once; init must run before each test to reopen it and to put the kAntes
 * values back into Sistema(), so that a refused login can be told from an accepted one. Further
 * tests cover operators stored by the back-office tool, engine errors, the key sum, the dialog's
 * layout and keys, and its saved placement.
 */
#include "app/PosicaoJanela.h"
#include "common/ArquivoConfiguracao.h"
#include "common/CodePage1252.h"
#include "common/Funcoes.h"
#include "common/Mensagens.h"
#include "common/Sistema.h"
#include "config/TF_LoginSistema.h"
#include "config/ValidaOperador.h"
#include "data/BancoDados.h"
#include "data/CriacaoBanco.h"
#include "data/SenhaTabelas.h"
#include "data/Tabela.h"
#include "tests/apoio/ExecutaAdmin.h"
#include "ui/TadLabelComboBox.h"
#include "ui/TadLabelEdit.h"

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// What the operator does at one showing of the login dialog.
struct Tentativa
{
    enum Acao
    {
        Enter,   // types the password and presses Enter
        ClicaOk, // types the password and clicks OK
        // Presses Escape on whichever widget has the focus; responde types no password for this
        // action.
        Escape,
        // No password is typed; responde calls the dialog's close() directly.
        Fecha, // the window's close box
    };
    QString nome; // typed first, followed by Enter; null: the name field is left as it is
    // Typed one character at a time, and only for the Enter and ClicaOk actions.
    QString senha;
    // With this default, a two-field entry such as {"name", "password"} means: type the name, type
    // the password, press Enter.
    Acao acao = Enter;
};
using Roteiro = QList<Tentativa>;
// Registers Roteiro as a metatype so that it can be a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(Roteiro)

namespace {

// One row for the Usuarios table, given in plain text; gravaOperadores enciphers the password on
// the way in.
struct Operador
{
    QString usuario;
    QString senha;
    QString grupo;
    QString controle;
};

// Stored as the back-office tool stores them: name and password in upper case, the password
// enciphered under the sum of the name's Windows-1252 codes.
const QList<Operador> kOperadores = {
    {"JOAO", "ABC", "G", "Ativo"},  {"MARIA", "XYZ", "M", ""},
    {"IVO", "1", "I", "Ativo"},     {"PEDRO", "123", "U", "Ativo"},
    {"LUCAS", "123", "g", "Ativo"}, {"BIA", "123", "", "Ativo"},
    {"ANA", "ABC", "G", "ativo"},   {"RUI", "ABC", "G", "Bloqueado"},
    {"€LIAS", "SÃO", "M", "Ativo"}, {"", "ABC", "G", "Ativo"},
};

// Passed to CriacaoBanco::criaPastaSqlite as the step that fills the new folder. A failed insert
// stops the whole run through qFatal, because every later test depends on these rows.
void gravaOperadores(BancoDados &banco)
{
    QSqlQuery q(banco.conexao());
    for (const Operador &o : kOperadores) {
        // The statement is prepared again on each pass, so each row gets a fresh set of bound
        // values.
        q.prepare(QStringLiteral(
            "INSERT INTO Usuarios (Usuario, Senha, Grupo, Controle) VALUES (?, ?, ?, ?)"));
        q.addBindValue(o.usuario);
        // The key is the sum of the name's code-page codes; for example, a name "AB" gives 65 + 66
        // = 131. The password is enciphered under the name exactly as the test lists it, so that
        // name must be what the login reads back.
        q.addBindValue(Criptografa(o.senha, CodePage1252::sumOfCodes(o.usuario)));
        q.addBindValue(o.grupo);
        q.addBindValue(o.controle);
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
    }
}

// Captures the messages shown to the operator, as "E: text" (error), "I: text"
// (information) or "A: text" (warning).
struct CapturaMensagens
{
    // Each entry is a kind letter, a colon and a space, then the text, in the order shown; the
    // tests compare the whole list.
    QStringList mostradas;
    // The display that was in place before; kept so that the destructor can put it back.
    Mensagens::Exibidor anterior;

    CapturaMensagens()
    {
        // The lambda holds this, so the object must stay alive as long as the display is
        // installed; the destructor ends that period.
        anterior = Mensagens::defineExibidor([this](Mensagens::Tipo tipo, const QString &texto) {
            // Any kind not among the three gets "?: ", so an unexpected kind shows up as a
            // mismatch instead of being lost.
            const char *letra = tipo == Mensagens::Tipo::Erro         ? "E: "
                                : tipo == Mensagens::Tipo::Informacao ? "I: "
                                : tipo == Mensagens::Tipo::Aviso      ? "A: "
                                                                      : "?: ";
            mostradas << QString::fromLatin1(letra) + texto;
        });
    }
    // Restoring the previous display means nested or later captures see no messages from this one.
    ~CapturaMensagens() { Mensagens::defineExibidor(anterior); }
};

// Types text character by character into a control, accented letters included.
void digita(QWidget *w, const QString &texto)
{
    // Each character goes as the event's text with Key_unknown, so letters such as ã or € reach
    // the control as text with no key code of their own.
    for (QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Plays the operator: answers each showing of the login dialog with the next try of the
// script, with real key events into the dialog's controls, and notes what it found at each
// showing. Anything unexpected is noted as a problem and the dialog is cancelled, so that a
// failing test never hangs in the modal loop.
// Runs a function at each showing of a login dialog.
class FiltroDeExibicao : public QObject
{
public:
    // The filter is installed on qApp, so it sees every widget's events. Qt removes it when this
    // object is destroyed, so its lifetime bounds the interception.
    explicit FiltroDeExibicao(std::function<void(TF_LoginSistema &)> aoExibir)
        : m_aoExibir(std::move(aoExibir))
    {
        qApp->installEventFilter(this);
    }

protected:
    // Returning false lets the Show event go on to the dialog. qobject_cast skips every object
    // that is not a login dialog.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show) {
            if (auto *dialogo = qobject_cast<TF_LoginSistema *>(objeto))
                m_aoExibir(*dialogo);
        }
        return false;
    }

private:
    std::function<void(TF_LoginSistema &)> m_aoExibir;
};

// Installs itself on qApp in the constructor; the OperadorDeTeste that is alive while
// ValidaOperador runs is the one that answers. Two alive at once would both answer, which
// erroEncerraTentativas avoids with a scope.
class OperadorDeTeste : public QObject
{
public:
    explicit OperadorDeTeste(const Roteiro &roteiro) : m_roteiro(roteiro)
    {
        qApp->installEventFilter(this);
    }

    // The number of showings seen so far; the tests compare it with the script's length.
    int exibicoes = 0;
    // One line per problem, each prefixed with the showing's number counted from 1; empty means
    // the script ran as written.
    QStringList problemas;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show) {
            if (auto *dialogo = qobject_cast<TF_LoginSistema *>(objeto)) {
                // n is the 0-based index of this showing in the script, taken before the count is
                // raised.
                const int n = exibicoes++;
                // Deferred so that the Show event and the dialog's own focus setup finish before
                // the answer starts. The dialog is the timer's context, so the call is dropped if
                // the dialog is destroyed first.
                QTimer::singleShot(0, dialogo, [this, dialogo, n] { responde(dialogo, n); });
            }
        }
        return false;
    }

private:
    // Rejecting ends the modal loop, so ValidaOperador returns and the test can report the problem
    // instead of waiting forever.
    void problema(TF_LoginSistema *dialogo, int n, const QString &texto)
    {
        problemas << QStringLiteral("exibição %1: %2").arg(n + 1).arg(texto);
        dialogo->reject();
    }

    // Compares the objectName of the application's focus widget. A false return has already
    // rejected the dialog, so callers must stop at once.
    bool focoEm(TF_LoginSistema *dialogo, int n, const char *nome)
    {
        const QWidget *foco = QApplication::focusWidget();
        if (foco && foco->objectName() == QLatin1String(nome))
            return true;
        problema(dialogo, n,
                 QStringLiteral("o foco está em '%1', não em %2")
                     .arg(foco ? foco->objectName() : QString(), QLatin1String(nome)));
        return false;
    }

    void responde(TF_LoginSistema *dialogo, int n)
    {
        // Key events go to the active window, so typing before activation could land elsewhere.
        if (!QTest::qWaitForWindowActive(dialogo))
            return problema(dialogo, n, QStringLiteral("o diálogo não ficou ativo"));
        // A showing beyond the script's last entry is a failure, not a place to improvise;
        // rejecting it ends the login.
        if (n >= m_roteiro.size())
            return problema(dialogo, n, QStringLiteral("exibição a mais"));
        auto *nome = dialogo->findChild<TadLabelComboBox *>(QStringLiteral("NomeUsuario"));
        auto *senha = dialogo->findChild<TadLabelEdit *>(QStringLiteral("Senha"));
        // The password field must be empty at every showing, including after a wrong try.
        if (!senha->text().isEmpty())
            return problema(dialogo, n, QStringLiteral("a senha não foi apagada"));
        // From the second showing on, the name field must still hold the name used in the previous
        // try.
        if (n > 0 && nome->currentText() != m_nomeAnterior)
            return problema(dialogo, n,
                            QStringLiteral("o nome '%1' não ficou").arg(m_nomeAnterior));

        const Tentativa &t = m_roteiro.at(n);
        // Expected focus: the name field when it is empty, otherwise the password field. For
        // example, after a wrong password the name is kept and the focus starts on the password.
        if (!focoEm(dialogo, n, nome->currentText().isEmpty() ? "NomeUsuario" : "Senha"))
            return;
        // A null name leaves the field as it is. An empty but non-null name, as in the
        // stored-empty-name row, still presses Return in the name field without typing anything.
        if (!t.nome.isNull()) {
            if (!focoEm(dialogo, n, "NomeUsuario"))
                return;
            digita(nome, t.nome);
            QTest::keyClick(nome, Qt::Key_Return);
        }
        // Remembered so that the next showing can check that the name was kept.
        m_nomeAnterior = nome->currentText();
        // Escape and Fecha type no password, so only these two actions need the focus on the
        // password field.
        if (t.acao == Tentativa::Enter || t.acao == Tentativa::ClicaOk) {
            if (!focoEm(dialogo, n, "Senha"))
                return;
            digita(senha, t.senha);
        }
        switch (t.acao) {
        case Tentativa::Enter:
            QTest::keyClick(senha, Qt::Key_Return);
            break;
        case Tentativa::ClicaOk:
            QTest::mouseClick(dialogo->BOk, Qt::LeftButton);
            break;
        case Tentativa::Escape:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Tentativa::Fecha:
            dialogo->close();
            break;
        }
        // Watchdog: if after 5 seconds there has been no later showing (the count is still n + 1)
        // and the dialog is still visible, this try never closed it, so the dialog is rejected.
        QTimer::singleShot(5000, dialogo, [this, dialogo, n] {
            if (exibicoes == n + 1 && dialogo->isVisible())
                problema(dialogo, n, QStringLiteral("o diálogo não fechou"));
        });
    }

    // Copied on construction, so the caller's list may go away.
    Roteiro m_roteiro;
    // Empty before the first showing; the check at the second showing uses what the first one
    // left.
    QString m_nomeAnterior;
};

// Login state placed in Sistema() before each test. A refused login must leave these exact values,
// which is how the tests tell it apart from any real operator.
const TSistema kAntes = [] {
    TSistema s;
    s.UsuarioLogado = QStringLiteral("ANTERIOR");
    s.GrupoUsuario = QStringLiteral("X");
    s.NivelUsuario = 9;
    return s;
}();

// For example, mais("Usuário não encontrado", 2) gives "Usuário não encontrado, você tem mais 2
// tentativas !!!".
QString mais(const char *inicio, int n)
{
    return QString::fromUtf8(inicio) + QStringLiteral(", você tem mais %1 tentativas !!!").arg(n);
}

} // namespace

class TstLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void login_data();
    void login();
    void operadorGravadoPeloAdmin_data();
    void operadorGravadoPeloAdmin();
    void erroEncerraTentativas();
    void somaCaracteres();
    void dialogo();
    void posicaoDoDialogo();

private:
    // Lives for the whole run, so the folder and its database outlast every test.
    QTemporaryDir m_pasta;
    Sessao m_sessao;
    // Opened once in initTestCase; it must outlive m_usuarios, which is built on it and is
    // declared after it.
    std::unique_ptr<BancoDados> m_banco;
    std::unique_ptr<Tabela> m_usuarios;
};

// The order matters: the folder is created with its operators first, the table password goes into
// the session, and only then is the database opened.
void TstLogin::initTestCase()
{
    QVERIFY(m_pasta.isValid());
    CriacaoBanco::criaPastaSqlite(m_pasta.path(), gravaOperadores);
    m_sessao.adicionaSenha(SenhaTabelas::senha());
    m_banco = std::make_unique<BancoDados>(m_sessao);
    m_banco->abrePasta(m_pasta.path());
    m_usuarios = std::make_unique<Tabela>(*m_banco, QStringLiteral("Usuarios.DB"));
    // The Usuario field is declared as the index so that the login can look up a name by key.
    m_usuarios->defineCampoIndice(QStringLiteral("Usuario"));
}

void TstLogin::init()
{
    // Reopened before each test because erroEncerraTentativas closes it.
    m_usuarios->abre();
    Sistema().UsuarioLogado = kAntes.UsuarioLogado;
    Sistema().GrupoUsuario = kAntes.GrupoUsuario;
    Sistema().NivelUsuario = kAntes.NivelUsuario;
}

void TstLogin::login_data()
{
    QTest::addColumn<Roteiro>("roteiro");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<bool>("aceito");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<int>("nivel");

    using T = Tentativa;
    const QStringList nenhuma;
    // Names and passwords are typed in lower case: the fields turn them to upper case.
    QTest::newRow("grupo G, nível 1") << Roteiro{{"joao", "abc"}} << nenhuma << true << "JOAO"
                                      << "G" << 1;
    // An empty Controle is accepted; the refusals below come from 'ativo' in lower case and from
    // 'Bloqueado'.
    QTest::newRow("grupo M, controle vazio")
        << Roteiro{{"maria", "xyz"}} << nenhuma << true << "MARIA"
        << "M" << 2;
    QTest::newRow("grupo I") << Roteiro{{"ivo", "1"}} << nenhuma << true << "IVO"
                             << "I" << 3;
    QTest::newRow("grupo U") << Roteiro{{"pedro", "123"}} << nenhuma << true << "PEDRO"
                             << "U" << 4;
    // Levels follow the group letter: G 1, M 2, I 3, U 4. A lower-case g or an empty group gives
    // level 0, and the login is still accepted.
    QTest::newRow("grupo g minúsculo: nível 0, entra")
        << Roteiro{{"lucas", "123"}} << nenhuma << true << "LUCAS"
        << "g" << 0;
    QTest::newRow("grupo vazio: nível 0, entra")
        << Roteiro{{"bia", "123"}} << nenhuma << true << "BIA"
        << "" << 0;
    QTest::newRow("chave pelos códigos Windows-1252 do nome")
        << Roteiro{{"€lias", "são"}} << nenhuma << true << "€LIAS"
        << "M" << 2;
    QTest::newRow("senha certa clicando Ok")
        << Roteiro{{"joao", "abc", T::ClicaOk}} << nenhuma << true << "JOAO"
        << "G" << 1;

    // Three wrong tries count down 2, 1, 0; after the last one the dialog is not shown again, and
    // Sistema() keeps the kAntes values.
    QTest::newRow("três senhas erradas: 2, 1, 0 e nenhuma quarta exibição")
        << Roteiro{{"joao", "abd"}, {{}, "ab"}, {{}, "cba"}}
        << QStringList{"E: " + mais("Usuário e/ou Senha inválidos", 2),
                       "E: " + mais("Usuário e/ou Senha inválidos", 1),
                       "E: " + mais("Usuário e/ou Senha inválidos", 0)}
        << false << kAntes.UsuarioLogado << kAntes.GrupoUsuario << kAntes.NivelUsuario;
    QTest::newRow("errada, depois certa")
        << Roteiro{{"maria", "abc"}, {{}, "xyz"}}
        << QStringList{"E: " + mais("Usuário e/ou Senha inválidos", 2)} << true << "MARIA"
        << "M" << 2;
    // Escape ends the login without a further countdown message.
    QTest::newRow("usuário não encontrado, depois Escape sem contagem")
        << Roteiro{{"fulano", "abc"}, {{}, {}, T::Escape}}
        << QStringList{"E: " + mais("Usuário não encontrado", 2)} << false << kAntes.UsuarioLogado
        << kAntes.GrupoUsuario << kAntes.NivelUsuario;
    QTest::newRow("Escape na primeira exibição")
        << Roteiro{{{}, {}, T::Escape}} << nenhuma << false << kAntes.UsuarioLogado
        << kAntes.GrupoUsuario << kAntes.NivelUsuario;
    QTest::newRow("fechar a janela cancela")
        << Roteiro{{"joao", "abd"}, {{}, {}, T::Fecha}}
        << QStringList{"E: " + mais("Usuário e/ou Senha inválidos", 2)} << false
        << kAntes.UsuarioLogado << kAntes.GrupoUsuario << kAntes.NivelUsuario;
    // A refused permission counts as a try, and it is shown as information ("I:") rather than as
    // an error.
    QTest::newRow("controle 'ativo' minúsculo recusa e conta")
        << Roteiro{{"ana", "abc"}, {{}, "abc"}, {{}, "abc"}}
        << QStringList{"I: " + mais("Este usuário está sem permissão no sistema", 2),
                       "I: " + mais("Este usuário está sem permissão no sistema", 1),
                       "I: " + mais("Este usuário está sem permissão no sistema", 0)}
        << false << kAntes.UsuarioLogado << kAntes.GrupoUsuario << kAntes.NivelUsuario;
    QTest::newRow("controle Bloqueado recusa")
        << Roteiro{{"rui", "abc"}, {{}, {}, T::Escape}}
        << QStringList{"I: " + mais("Este usuário está sem permissão no sistema", 2)} << false
        << kAntes.UsuarioLogado << kAntes.GrupoUsuario << kAntes.NivelUsuario;
    // With the name empty, leaving the password does not press OK; the click does. The
    // stored empty name is reported, and the password is checked under the key 0.
    QTest::newRow("nome guardado vazio: aviso e chave 0")
        << Roteiro{{QStringLiteral(""), "abc", T::ClicaOk}}
        << QStringList{"E: Nome de usuário está vazio no teste de senha !!!"} << true << ""
        << "G" << 1;
}

void TstLogin::login()
{
    // The capture and the operator are created before ValidaOperador runs its modal loop and are
    // destroyed at the end, in reverse order.
    QFETCH(Roteiro, roteiro);
    QFETCH(QStringList, mensagens);
    QFETCH(bool, aceito);
    QFETCH(QString, usuario);
    QFETCH(QString, grupo);
    QFETCH(int, nivel);

    CapturaMensagens captura;
    OperadorDeTeste operador(roteiro);
    const bool resultado = ValidaOperador(*m_usuarios);
    // Problems are checked first, so a script that went off course reports its cause rather than a
    // later mismatch.
    QVERIFY2(operador.problemas.isEmpty(), qPrintable(operador.problemas.join(u'\n')));
    QCOMPARE(resultado, aceito);
    // Equal counts show that each scripted try was used and that no extra showing occurred.
    QCOMPARE(operador.exibicoes, roteiro.size());
    QCOMPARE(captura.mostradas, mensagens);
    QCOMPARE(Sistema().UsuarioLogado, usuario);
    QCOMPARE(Sistema().GrupoUsuario, grupo);
    QCOMPARE(Sistema().NivelUsuario, nivel);
}

// An operator stored by the back-office tool logs in with the name and password typed as
// they were given to it, whatever letters they hold: both upper-case the same way.
void TstLogin::operadorGravadoPeloAdmin_data()
{
    QTest::addColumn<QString>("usuario"); // as given to ponto-admin
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("digitado"); // as typed at the dialog
    QTest::addColumn<QString>("guardado"); // the stored name
    // The lower-case ß stays as it is in the stored upper-case name.
    QTest::newRow("ß") << "straße"
                       << "paß"
                       << "straße"
                       << "STRAßE";
    QTest::newRow("ß dado em maiúsculas") << "STRAßE"
                                          << "PAß"
                                          << "straße"
                                          << "STRAßE";
    QTest::newRow("µ") << "µller"
                       << "µ1"
                       << "µller"
                       << "µLLER";
    QTest::newRow("ç e ã") << "conceição"
                           << "ação"
                           << "Conceição"
                           << "CONCEIÇÃO";
    // The name is stored with Ÿ, the upper case of ÿ.
    QTest::newRow("ÿ") << "ÿves"
                       << "ÿ"
                       << "ÿves"
                       << "ŸVES";
}

// Creates a separate data folder with the back-office tool (the admin helper), adds one operator,
// then logs in with the typed name and the password in lower case. Success requires that no
// message is shown and that the stored name is logged.
void TstLogin::operadorGravadoPeloAdmin()
{
    QFETCH(QString, usuario);
    QFETCH(QString, senha);
    QFETCH(QString, digitado);
    QFETCH(QString, guardado);
    QTemporaryDir dir;
    const QString pasta = dir.filePath(QStringLiteral("dados"));
    // An exit code of 0 is success; the folder must exist before the operator can be added to it.
    QCOMPARE(admin({QStringLiteral("criar"), pasta}).codigo, 0);
    const ResultadoAdmin r =
        admin({QStringLiteral("operador"), pasta, QStringLiteral("--usuario"), usuario,
               QStringLiteral("--senha"), senha, QStringLiteral("--grupo"), QStringLiteral("G")});
    QVERIFY2(r.codigo == 0, qPrintable(r.erros));

    // m_sessao already holds the table password, so this second database opens the protected
    // tables.
    BancoDados banco(m_sessao);
    banco.abrePasta(pasta);
    Tabela usuarios(banco, QStringLiteral("Usuarios.DB"));
    usuarios.defineCampoIndice(QStringLiteral("Usuario"));
    usuarios.abre();
    CapturaMensagens captura;
    OperadorDeTeste operador(Roteiro{{digitado, senha.toLower()}});
    const bool aceito = ValidaOperador(usuarios);
    QVERIFY2(operador.problemas.isEmpty(), qPrintable(operador.problemas.join(u'\n')));
    QCOMPARE(captura.mostradas, QStringList());
    QVERIFY(aceito);
    QCOMPARE(Sistema().UsuarioLogado, guardado);
}

void TstLogin::erroEncerraTentativas()
{
    // The capture spans both halves, so its list is cleared between them.
    CapturaMensagens captura;
    {
        // This inner block destroys the first operator before the second one exists, so only one
        // filter answers each login.
        OperadorDeTeste operador(Roteiro{{"joao", "abc"}, {{}, "abc"}});
        // With the table closed, the first try fails with an error and the login ends after a
        // single showing, even though the script has two entries.
        m_usuarios->fecha();
        QVERIFY(!ValidaOperador(*m_usuarios));
        QVERIFY2(operador.problemas.isEmpty(), qPrintable(operador.problemas.join(u'\n')));
        QCOMPARE(operador.exibicoes, 1);
        QCOMPARE(captura.mostradas, QStringList{"E: Erro ao logar usuário no sistema, A tabela "
                                                "Usuarios não está aberta"});
        QCOMPARE(Sistema().UsuarioLogado, kAntes.UsuarioLogado);
    }

    // A typed character that the code page cannot hold fails the cipher the same way.
    m_usuarios->abre();
    captura.mostradas.clear();
    // A character outside the code page makes the cipher fail. Only the start of the message is
    // checked, because the rest comes from the failure.
    OperadorDeTeste outro(Roteiro{{"joao", "a\u4E2D"}});
    QVERIFY(!ValidaOperador(*m_usuarios));
    QVERIFY2(outro.problemas.isEmpty(), qPrintable(outro.problemas.join(u'\n')));
    QCOMPARE(outro.exibicoes, 1);
    QCOMPARE(captura.mostradas.size(), 1);
    QVERIFY2(captura.mostradas.first().startsWith("E: Erro ao logar usuário no sistema, "),
             qPrintable(captura.mostradas.first()));
}

// 65 + 66 = 131 for "AB". The € and Ã codes are their Windows-1252 values, not their Unicode ones.
// An empty name returns 0 and shows an error message.
void TstLogin::somaCaracteres()
{
    CapturaMensagens captura;
    QCOMPARE(SomaCaracteres(QStringLiteral("AB")), 65 + 66);
    QCOMPARE(SomaCaracteres(QStringLiteral("€Ã")), 0x80 + 0xC3);
    // No message is expected for names that are not empty; the message below is shown only for the
    // empty name.
    QVERIFY(captura.mostradas.isEmpty());
    QCOMPARE(SomaCaracteres(QString()), 0);
    QCOMPARE(captura.mostradas, QStringList{"E: Nome de usuário está vazio no teste de senha !!!"});
}

void TstLogin::dialogo()
{
    TF_LoginSistema d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));

    QCOMPARE(d.windowTitle(), QStringLiteral("Acesso"));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(d.size(), QSize(360, 139));
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
    // The opacity is read back on a 0 to 255 scale; 240 is the expected value.
    QCOMPARE(qRound(d.windowOpacity() * 255), 240);

    // The labels beside the fields: 64 - 42 - 5 and 36 + (21 - 14) / 2 for the password,
    // 64 - 49 - 3 and 8 + (22 - 14) / 2 for the name.
    QCOMPARE(d.Senha->LabelDefs()->geometry(), QRect(17, 39, 42, 14));
    QCOMPARE(d.NomeUsuario->LabelDefs()->geometry(), QRect(12, 12, 49, 14));
    QCOMPARE(d.Senha->LabelDefs()->text(), QStringLiteral("Senha:"));
    QCOMPARE(d.NomeUsuario->LabelDefs()->text(), QStringLiteral("Usuário:"));
    // Both labelled controls share the label font checks through their common base class.
    for (TadLabelledControl *c : {static_cast<TadLabelledControl *>(d.Senha),
                                  static_cast<TadLabelledControl *>(d.NomeUsuario)}) {
        QVERIFY(c->LabelDefs()->font().bold());
        QCOMPARE(c->LabelDefs()->font().pixelSize(), 12);
    }

    // The password shows '#' for each character; the real text stays readable.
    QCOMPARE(QApplication::focusWidget(), d.NomeUsuario);
    digita(d.NomeUsuario, QStringLiteral("joão"));
    QTest::keyClick(d.NomeUsuario, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.Senha);
    digita(d.Senha, QStringLiteral("ab1"));
    // The password field upper-cases what is typed ("ab1" becomes "AB1") and shows one '#' per
    // character.
    QCOMPARE(d.Senha->text(), QStringLiteral("AB1"));
    QCOMPARE(d.Senha->displayText(), QStringLiteral("###"));

    // Tab order: name, password, OK, Cancel; Ctrl+B walks back. Leaving the password with
    // an empty field only moves the focus.
    d.Senha->clear();
    QTest::keyClick(d.Senha, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), d.NomeUsuario);
    // Return in the name field moves to the password field. Return in the empty password field
    // then only moves on to OK, without accepting.
    QTest::keyClick(d.NomeUsuario, Qt::Key_Return);
    QTest::keyClick(d.Senha, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.BOk);
    QTest::keyClick(d.BOk, Qt::Key_Tab);
    // From OK, Tab reaches the second button, which the comment above calls Cancel.
    QCOMPARE(QApplication::focusWidget(), d.JvXPButton2);
    QTest::keyClick(d.JvXPButton2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.NomeUsuario);
    // Walking through every control has not closed the dialog.
    QVERIFY(d.isVisible());

    // Leaving the password with both fields filled presses OK, whichever way it is left.
    QSignalSpy aceito(&d, &QDialog::accepted);
    QTest::keyClick(d.NomeUsuario, Qt::Key_Return);
    digita(d.Senha, QStringLiteral("x"));
    // Ctrl+B leaves the password field with both fields filled, which counts as pressing OK:
    // accepted fires once and the dialog hides.
    QTest::keyClick(d.Senha, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(aceito.count(), 1);
    QVERIFY(!d.isVisible());

    // OperadorDeTeste and the other tests look these children up by object name, so each name must
    // exist.
    for (const char *nome :
         {"Label1", "Label2", "Panel1", "NomeUsuario", "Senha", "BOk", "JvXPButton2"})
        QVERIFY2(d.findChild<QWidget *>(QLatin1String(nome)), nome);
}

void TstLogin::posicaoDoDialogo()
{
    // The program's start gives every login dialog its placement: one placement per dialog,
    // made at its first showing (a wrong password and a second try show the same dialog
    // twice), and saved when the login ends, with the chosen name's index.
    QTemporaryDir pasta;
    // Installed with a folder for this test only.
    PosicaoJanela::instalaNoLogin(pasta.path());
    // Installing with an empty path when the scope ends stops other tests from writing placements.
    const auto retira = qScopeGuard([] { PosicaoJanela::instalaNoLogin({}); });
    QSet<PosicaoJanela *> posicoes;
    // Collects the PosicaoJanela child found at each showing; a set, so the same object seen twice
    // counts once.
    FiltroDeExibicao filtro([&](TF_LoginSistema &dialogo) {
        // Looked at once the showing is over.
        QTimer::singleShot(0, &dialogo, [&posicoes, &dialogo] {
            posicoes << dialogo.findChild<PosicaoJanela *>();
        });
    });
    CapturaMensagens captura;
    // One wrong try, then the right one: two showings of the same dialog.
    OperadorDeTeste operador(Roteiro{{"joao", "abd"}, {{}, "abc"}});
    QVERIFY(ValidaOperador(*m_usuarios));
    QCOMPARE(operador.exibicoes, 2);
    // A single distinct placement across two showings, and not null, means one placement per
    // dialog, made only once.
    QCOMPARE(posicoes.size(), 1);
    QVERIFY(!posicoes.contains(nullptr));
    const ArquivoConfiguracao arquivo(pasta.filePath(PosicaoJanela::kArquivoLogin));
    // Both the position and the chosen name's index must have been written to the file when the
    // login ended.
    QVERIFY(!arquivo.leTexto(PosicaoJanela::kSecaoLogin, QStringLiteral("NormPos"), {}).isEmpty());
    QVERIFY(!arquivo.leTexto(PosicaoJanela::kSecaoLogin, PosicaoJanela::kChaveIndiceUsuario, {})
                 .isEmpty());
}

// QTEST_MAIN creates a QApplication, which the dialog and the widget event filters need.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
