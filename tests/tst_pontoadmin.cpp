/*
 * Runs the administration command line against each database backend the fixture provides and
 * checks what it leaves behind. Each test slot creates or fills the data folder that init takes
 * from the fixture, runs commands through admin() (or, in one test, the built executable itself)
 * and compares the exit code, standard output and standard error. Exit code 0 means success, 1 a
 * refused command and 2 a usage error. linhas() then opens the same folder directly and flattens
 * the rows a query returns into text, so that expected values read the same on every backend. init
 * must have set m_pasta before a slot runs, and cleanup ends the backend after each slot.
 */
#include "common/CodePage1252.h"
#include "common/Funcoes.h"
#include "data/BancoDados.h"
#include "data/DiarioPonto.h"
#include "data/SenhaTabelas.h"
#include "tests/apoio/ExecutaAdmin.h"
#include "tests/apoio/FixtureBackend.h"
#include "tests/apoio/Linhas.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Resultado = ResultadoAdmin;

} // namespace

// Every slot runs once per backend row given by initTestCase_data. Most slots start with criar, so
// the folder they use must not already hold a database.
class TstPontoAdmin : public QObject
{
    Q_OBJECT

private:
    // Owns the backend for the current slot: inicia in init, encerra in cleanup. It also supplies
    // the folder paths, the root and the server connection.
    FixtureBackend m_base;
    // Set by init only when the fixture starts; otherwise it keeps its previous value.
    QString m_pasta;

    // "criar" for the backend of the run: on the server, with the test database's connection.
    Resultado criar(const QString &pasta, const QStringList &extra = {})
    {
        // The fixture's server option is put between the folder and the caller's extras, so the
        // same call works on both backends.
        return admin(QStringList{QStringLiteral("criar"), pasta} + m_base.teste().opcaoServidor() +
                     extra);
    }

    // The rows a query returns, each as its columns joined by "|".
    QStringList linhas(const QString &sql)
    {
        // A fresh session and connection on each call, holding the tables' password as the program
        // does, so the query reads whatever the last command committed.
        Sessao sessao;
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados banco(sessao);
        banco.abrePasta(m_pasta);
        // The same text on both backends: null as empty, a time without milliseconds.
        return linhasJuntas(banco.conexao(), sql, [](const QVariant &v) {
            // Null becomes an empty field, which is why an absent CodigoTabela or photo shows as
            // "||" in the expected rows.
            return v.isNull()                       ? QString()
                   : v.typeId() == QMetaType::QTime ? v.toTime().toString(u"hh:mm:ss")
                                                    : v.toString();
        });
    }

private Q_SLOTS:
    // The fixture's rows become the global test data, so QtTest repeats every slot below once for
    // each backend.
    void initTestCase_data() { FixtureBackend::linhas(); }

    // QtTest calls this after each slot, including a failed one, so a backend never outlives its
    // slot.
    void cleanup() { m_base.encerra(); }

    // When the fixture fails to start, the slot proceeds without a new folder path.
    void init()
    {
        if (!m_base.inicia())
            return;
        m_pasta = m_base.pastaDados();
    }

    // The demo data: four employees with passwords 1111 to 4444 on table 001, photos that decode,
    // two operators, default parameters and no punches. Then a second criar on the same folder is
    // refused.
    void criarDemo()
    {
        // Exit code 0 is expected before any table is read.
        const Resultado r = criar(m_pasta, {QStringLiteral("--demo")});
        QCOMPARE(r.codigo, 0);
        QCOMPARE(
            linhas(QStringLiteral(
                "SELECT Codigo, Senha, CodigoTabela FROM Funcionar ORDER BY Codigo")),
            QStringList({QStringLiteral("000001|1111|001"), QStringLiteral("000002|2222|001"),
                         QStringLiteral("000003|3333|001"), QStringLiteral("000004|4444|001")}));
        // The photos are read as raw bytes here rather than through linhas(), which would turn
        // them into text.
        Sessao sessao;
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados banco(sessao);
        banco.abrePasta(m_pasta);
        QSqlQuery fotos(banco.conexao());
        QVERIFY(fotos.exec(QStringLiteral("SELECT Foto FROM Funcionar")));
        // Each stored photo must decode into a non-null image; an empty result set would pass this
        // loop unchecked.
        while (fotos.next())
            QVERIFY(!QImage::fromData(fotos.value(0).toByteArray()).isNull());
        // Operators: password upper case, enciphered under the sum of the name's codes.
        const QStringList operadores = linhas(QStringLiteral(
            "SELECT Usuario, Senha, Grupo, Controle FROM Usuarios ORDER BY Usuario"));
        // Only the two demo operators, GERENTE before MONITOR by the ORDER BY.
        QCOMPARE(operadores.size(), 2);
        // GERENTE's password 1234 is compared in its enciphered form, keyed by the code sum of the
        // upper-case name. For MONITOR only the name, group M and Ativo status are checked.
        QCOMPARE(operadores.at(0),
                 QStringLiteral("GERENTE|%1|G|Ativo")
                     .arg(Criptografa(QStringLiteral("1234"),
                                      CodePage1252::sumOfCodes(QStringLiteral("GERENTE")))));
        QVERIFY(operadores.at(1).startsWith(QStringLiteral("MONITOR|")));
        QVERIFY(operadores.at(1).endsWith(QStringLiteral("|M|Ativo")));

        // With no NAME=value pairs, parametros lists each parameter as a "Name = value" line;
        // these are the demo defaults.
        const Resultado p = admin({QStringLiteral("parametros"), m_pasta});
        QCOMPARE(p.codigo, 0);
        QVERIFY(p.saida.contains(QStringLiteral("UsaVerificacao = N\n")));
        QVERIFY(p.saida.contains(QStringLiteral("UsarCodigoBarras = N\n")));
        QVERIFY(p.saida.contains(QStringLiteral("LimiteVodido1 = 08:00:00\n")));
        QVERIFY(p.saida.contains(QStringLiteral("LimiteVodidoAntes = 15\n")));

        // An empty punch table still prints the count line, with the plural "registros" for zero.
        const Resultado reg = admin({QStringLiteral("registros"), m_pasta});
        QCOMPARE(reg.codigo, 0);
        QVERIFY(reg.saida.endsWith(QStringLiteral("0 registros\n")));

        // Creating over an existing database is a refusal (1), not a usage error.
        const Resultado de_novo = criar(m_pasta);
        QCOMPARE(de_novo.codigo, 1);
        QVERIFY(de_novo.erros.contains(QStringLiteral("Já existe um banco de dados")));
        // Only a server backend shares its tables between folders, so only there can a second
        // folder find them.
        if (m_base.teste().servidor()) {
            // Another folder on the same server database finds the tables there.
            const QString outra = m_base.caminho(QStringLiteral("outra"));
            // A new folder pointed at the same server database is refused because the tables
            // already exist.
            const Resultado r2 = criar(outra);
            QCOMPARE(r2.codigo, 1);
            QVERIFY2(r2.erros.contains(QStringLiteral("já tem a tabela")), qPrintable(r2.erros));
            // The refusal leaves no connection file behind in the other folder.
            QVERIFY(!QFile::exists(outra + u'/' + ConexaoServidor::kArquivo));
        }
    }

    // Each row is malformed in a different way: no command, unknown command, missing folder, a
    // required option absent, an option with no value, an unknown option, a date not in ISO form,
    // and a parameter without "=". None of them names a real folder.
    void errosDeUso_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("sem comando") << QStringList();
        QTest::newRow("comando desconhecido")
            << QStringList{QStringLiteral("apagar"), QStringLiteral("x")};
        QTest::newRow("sem pasta") << QStringList{QStringLiteral("criar")};
        QTest::newRow("opção que falta")
            << QStringList{QStringLiteral("funcionario"), QStringLiteral("x"),
                           QStringLiteral("--codigo"), QStringLiteral("1")};
        QTest::newRow("opção sem valor") << QStringList{
            QStringLiteral("operador"), QStringLiteral("x"), QStringLiteral("--usuario")};
        QTest::newRow("opção desconhecida")
            << QStringList{QStringLiteral("criar"), QStringLiteral("x"), QStringLiteral("--tudo")};
        QTest::newRow("data ruim")
            << QStringList{QStringLiteral("registros"), QStringLiteral("x"), QStringLiteral("--de"),
                           QStringLiteral("12/12/2026")};
        QTest::newRow("par sem igual") << QStringList{
            QStringLiteral("parametros"), QStringLiteral("x"), QStringLiteral("UsaVerificacao")};
    }
    void errosDeUso()
    {
        QFETCH(QStringList, args);
        const Resultado r = admin(args);
        // All of them exit with 2 and print the usage text, whose first line is the criar form.
        QCOMPARE(r.codigo, 2);
        QVERIFY(r.erros.contains(
            QStringLiteral("uso: ponto-admin criar PASTA [--postgresql CONEXAO] [--demo]")));
    }

    // Employees are created and updated through the funcionario command; refused input must write
    // nothing.
    void funcionario()
    {
        QCOMPARE(criar(m_pasta).codigo, 0);
        // One valid 10x10 PNG and one file with a .png name whose bytes are plain text.
        const QString foto = m_base.caminho(QStringLiteral("foto.png"));
        QImage(10, 10, QImage::Format_RGB32).save(foto);
        const QString lixo = m_base.caminho(QStringLiteral("lixo.png"));
        QFile f(lixo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("não é imagem");
        f.close();

        // Every call uses the name ZÉ, so only the code, password and extras vary from case to
        // case.
        auto cmd = [&](const QString &codigo, const QString &senha, const QStringList &extra = {}) {
            return admin(QStringList{QStringLiteral("funcionario"), m_pasta,
                                     QStringLiteral("--codigo"), codigo, QStringLiteral("--nome"),
                                     QStringLiteral("ZÉ"), QStringLiteral("--senha"), senha} +
                         extra);
        };
        // Creates employee 000042 with a photo.
        QCOMPARE(cmd(QStringLiteral("42"), QStringLiteral("abc"), {QStringLiteral("--foto"), foto})
                     .codigo,
                 0);
        // A code with letters is accepted and stored as typed ("AB12"), without the six-digit
        // padding a numeric code gets.
        QCOMPARE(cmd(QStringLiteral("AB12"), QStringLiteral("x")).codigo, 0);
        // An update keeps the photo when none is given. The code is the terminal's: blanks
        // cut and six digits, so " 42" is employee 000042.
        QCOMPARE(cmd(QStringLiteral(" 42"), QStringLiteral("def"),
                     {QStringLiteral("--tabela"), QStringLiteral("002")})
                     .codigo,
                 0);
        // Two rows only: 000042 has the new password def, table 002 and its earlier photo. AB12
        // has no table and no photo, so both fields are empty.
        QCOMPARE(
            linhas(QStringLiteral("SELECT Codigo, Nome, Senha, CodigoTabela, "
                                  "CASE WHEN length(Foto) > 0 THEN 1 END "
                                  "FROM Funcionar ORDER BY Codigo")),
            QStringList({QStringLiteral("000042|ZÉ|def|002|1"), QStringLiteral("AB12|ZÉ|x||")}));

        // Pairs a command's result with a fragment its error output must contain.
        struct Caso
        {
            Resultado r;
            const char *trecho;
        };
        // All six commands run while the array is built, in order, before any result is checked.
        // They cover a seven-character code, a blank code, a code with a non-ASCII letter, a
        // seven-character password, a missing photo file and an unreadable image.
        const Caso recusados[] = {
            {cmd(QStringLiteral("1234567"), QStringLiteral("a")),
             "O código do funcionário '1234567' tem mais de 6 caracteres"},
            {cmd(QStringLiteral("  "), QStringLiteral("a")), "O código do funcionário está vazio"},
            {cmd(QStringLiteral("JOSÉ"), QStringLiteral("a")),
             "O código do funcionário 'JOSÉ' tem o caractere 'É'"},
            {cmd(QStringLiteral("1"), QStringLiteral("1234567")), "A senha tem 7 caracteres"},
            {cmd(QStringLiteral("1"), QStringLiteral("a"),
                 {QStringLiteral("--foto"), m_base.caminho(QStringLiteral("x.png"))}),
             "O arquivo de foto não existe"},
            {cmd(QStringLiteral("1"), QStringLiteral("a"), {QStringLiteral("--foto"), lixo}),
             "não é uma imagem legível"},
        };
        // Each must be refused with 1 and name its reason; the error output is printed when it
        // does not.
        for (const Caso &c : recusados) {
            QCOMPARE(c.r.codigo, 1);
            QVERIFY2(c.r.erros.contains(QString::fromUtf8(c.trecho)), qPrintable(c.r.erros));
        }
        // Still two employees: none of the refused commands wrote a row.
        QCOMPARE(linhas(QStringLiteral("SELECT COUNT(*) FROM Funcionar")),
                 QStringList{QStringLiteral("2")});
        QCOMPARE(cmd(QStringLiteral("1"), QStringLiteral("a")).codigo,
                 0); // a valid one still works
    }

    // The CPF as the employee table stores it: its 11 digits, typed with or without the
    // dots and the dash; one whose check digits fail, or with anything else in it, is refused
    // and nothing is written.
    void funcionarioCpf_data()
    {
        // The CPF as typed on the command line.
        QTest::addColumn<QString>("cpf");
        // What Cic must hold afterwards.
        QTest::addColumn<QString>("gravado"); // empty: refused
        QTest::newRow("só algarismos") << "52998224725"
                                       << "52998224725";
        QTest::newRow("com pontos e traço") << "529.982.247-25"
                                            << "52998224725";
        QTest::newRow("dígito errado") << "529.982.247-26"
                                       << "";
        QTest::newRow("todos iguais") << "111.111.111-11"
                                      << "";
        QTest::newRow("com letra") << "529a98224725"
                                   << "";
        QTest::newRow("curto") << "5299822472"
                               << "";
    }
    // Runs once per CPF row on a new folder, creating employee 7 with that CPF.
    void funcionarioCpf()
    {
        QFETCH(QString, cpf);
        QFETCH(QString, gravado);
        QCOMPARE(criar(m_pasta).codigo, 0);
        const Resultado r =
            admin({QStringLiteral("funcionario"), m_pasta, QStringLiteral("--codigo"),
                   QStringLiteral("7"), QStringLiteral("--nome"), QStringLiteral("ZÉ"),
                   QStringLiteral("--senha"), QStringLiteral("1"), QStringLiteral("--cpf"), cpf});
        // A refusal quotes the CPF exactly as typed, dots and letters included.
        if (gravado.isEmpty()) {
            QCOMPARE(r.codigo, 1);
            QVERIFY2(r.erros.contains(QStringLiteral("o CPF '%1' não é válido").arg(cpf)),
                     qPrintable(r.erros));
            // The table is still empty: the employee is not written without the CPF.
            QCOMPARE(linhas(QStringLiteral("SELECT COUNT(*) FROM Funcionar")),
                     QStringList{QStringLiteral("0")});
        } else {
            // Employee code 7 is stored as 000007, and Cic holds only the 11 digits.
            QVERIFY2(r.codigo == 0, qPrintable(r.erros));
            QCOMPARE(linhas(QStringLiteral("SELECT Codigo, Cic FROM Funcionar")),
                     QStringList{QStringLiteral("000007|") + gravado});
        }
    }

    // The employer's documents take the numeric CNPJ, the alphanumeric one (letters kept, in
    // capitals) and a CPF; the program's INPI registration is 17 digits, as the legal file's
    // numeric field and its name want it.
    void empresa_data()
    {
        // A single NAME=value pair given to the empresa command.
        QTest::addColumn<QString>("par");
        // The columns to read back; accepted CNPJ and CPF rows also read the document type.
        QTest::addColumn<QString>("coluna");
        // Expected row with columns joined by "|": type 1 for a CNPJ, 2 for a CPF.
        QTest::addColumn<QString>("gravado"); // empty: refused
        QTest::newRow("CNPJ numérico") << "Documento=11.222.333/0001-81"
                                       << "TipoDocumento, Documento"
                                       << "1|11222333000181";
        QTest::newRow("CNPJ alfanumérico") << "Documento=12.abc.345/01DE-35"
                                           << "TipoDocumento, Documento"
                                           << "1|12ABC34501DE35";
        QTest::newRow("CPF") << "Documento=529.982.247-25"
                             << "TipoDocumento, Documento"
                             << "2|52998224725";
        QTest::newRow("CNPJ dígito errado") << "Documento=12.ABC.345/01DE-36"
                                            << "Documento"
                                            << "";
        QTest::newRow("desenvolvedor alfanumérico")
            << "DocumentoDesenvolvedor=12ABC34501DE35"
            << "TipoDocumentoDesenvolvedor, DocumentoDesenvolvedor"
            << "1|12ABC34501DE35";
        QTest::newRow("desenvolvedor dígito errado") << "DocumentoDesenvolvedor=11444777000162"
                                                     << "DocumentoDesenvolvedor"
                                                     << "";
        QTest::newRow("INPI 17 algarismos") << "RegistroInpi=51202300000100017"
                                            << "RegistroInpi"
                                            << "51202300000100017";
        QTest::newRow("INPI com letras e traço") << "RegistroInpi=BR512023001234-5"
                                                 << "RegistroInpi"
                                                 << "";
        QTest::newRow("INPI curto") << "RegistroInpi=5120230000010001"
                                    << "RegistroInpi"
                                    << "";
    }
    // Sets one employer field on a new folder, then checks either the stored value or the refusal.
    void empresa()
    {
        QFETCH(QString, par);
        QFETCH(QString, coluna);
        QFETCH(QString, gravado);
        QCOMPARE(criar(m_pasta).codigo, 0);
        const Resultado r = admin({QStringLiteral("empresa"), m_pasta, par});
        // On refusal the error names the field (the part before "="), and the listing shows the
        // column still empty.
        if (gravado.isEmpty()) {
            QCOMPARE(r.codigo, 1);
            QVERIFY2(r.erros.contains(par.section(QLatin1Char('='), 0, 0)), qPrintable(r.erros));
            const Resultado lista = admin({QStringLiteral("empresa"), m_pasta});
            QCOMPARE(lista.codigo, 0);
            // The empty column may be any line of the listing, including the first, which has no
            // newline before it.
            QVERIFY2(lista.saida.contains(QStringLiteral("\n%1 = \n").arg(coluna)) ||
                         lista.saida.startsWith(QStringLiteral("%1 = \n").arg(coluna)),
                     qPrintable(lista.saida));
        } else {
            QVERIFY2(r.codigo == 0, qPrintable(r.erros));
            // On acceptance, the letters of the alphanumeric CNPJ are upper case and the
            // punctuation is gone.
            QCOMPARE(linhas(QStringLiteral("SELECT %1 FROM Empresa").arg(coluna)),
                     QStringList{gravado});
        }
    }

    // A legal register may not restrict punching to hours: the employer record and the
    // punch-hours check are never on together, whichever is written last.
    void registroLegalSemHorario_data()
    {
        // Chooses which of the two settings is written first; the second must then be refused.
        QTest::addColumn<bool>("empresaPrimeiro");
        QTest::newRow("empresa, depois UsaVerificacao=S") << true;
        QTest::newRow("UsaVerificacao=S, depois empresa") << false;
    }
    // Both orders end with the same rule: the first write is kept and the second is refused with
    // the same message.
    void registroLegalSemHorario()
    {
        QFETCH(bool, empresaPrimeiro);
        QCOMPARE(criar(m_pasta).codigo, 0);
        // A complete employer record with a responsible person's CPF. The INPI number is the
        // 17-digit form accepted in empresa().
        const QStringList empresa{QStringLiteral("empresa"),
                                  m_pasta,
                                  QStringLiteral("Documento=11.222.333/0001-81"),
                                  QStringLiteral("RazaoSocial=EMPRESA TESTE"),
                                  QStringLiteral("RegistroInpi=51202300000100017"),
                                  QStringLiteral("DocumentoDesenvolvedor=11444777000161"),
                                  QStringLiteral("--responsavel"),
                                  QStringLiteral("529.982.247-25")};
        const QStringList verificacao{QStringLiteral("parametros"), m_pasta,
                                      QStringLiteral("UsaVerificacao=S")};
        // The first write succeeds on its own.
        const Resultado primeiro = admin(empresaPrimeiro ? empresa : verificacao);
        QVERIFY2(primeiro.codigo == 0, qPrintable(primeiro.erros));
        // The second is refused whichever of the two it is.
        const Resultado segundo = admin(empresaPrimeiro ? verificacao : empresa);
        QCOMPARE(segundo.codigo, 1);
        QVERIFY2(segundo.erros.contains(QStringLiteral("UsaVerificacao=S não é aceito")),
                 qPrintable(segundo.erros));
        // Nothing of the refused change was written.
        // (A folder made without --demo has no parameters row until one is written.)
        QCOMPARE(linhas(QStringLiteral("SELECT UsaVerificacao FROM Parametro")),
                 empresaPrimeiro ? QStringList() : QStringList{QStringLiteral("S")});
        // The employer row exists only when it was written first; a refused empresa writes no row.
        QCOMPARE(linhas(QStringLiteral("SELECT COUNT(*) FROM Empresa WHERE RazaoSocial = "
                                       "'EMPRESA TESTE'")),
                 QStringList{empresaPrimeiro ? QStringLiteral("1") : QStringLiteral("0")});
        // Turning the check off is always accepted.
        QCOMPARE(admin({QStringLiteral("parametros"), m_pasta, QStringLiteral("UsaVerificacao=N")})
                     .codigo,
                 0);
    }

    // Operators are stored with the name and password in upper case and the password enciphered.
    void operador()
    {
        QCOMPARE(criar(m_pasta).codigo, 0);
        const Resultado r =
            admin({QStringLiteral("operador"), m_pasta, QStringLiteral("--usuario"),
                   QStringLiteral("joão"), QStringLiteral("--senha"), QStringLiteral("segr3do"),
                   QStringLiteral("--grupo"), QStringLiteral("M"), QStringLiteral("--controle"),
                   QStringLiteral("Bloqueado")});
        QCOMPARE(r.codigo, 0);
        // The key comes from the upper-cased name, so "joão" is keyed as JOÃO.
        const int chave = CodePage1252::sumOfCodes(QStringLiteral("JOÃO"));
        // Group, controle and the enciphered SEGR3DO are checked exactly.
        QCOMPARE(linhas(QStringLiteral("SELECT Usuario, Senha, Grupo, Controle FROM Usuarios")),
                 QStringList{QStringLiteral("JOÃO|%1|M|Bloqueado")
                                 .arg(Criptografa(QStringLiteral("SEGR3DO"), chave))});
        // Eight characters is one over the limit, and the error gives both the length and the
        // maximum of 7.
        const Resultado longa =
            admin({QStringLiteral("operador"), m_pasta, QStringLiteral("--usuario"),
                   QStringLiteral("A"), QStringLiteral("--senha"), QStringLiteral("12345678"),
                   QStringLiteral("--grupo"), QStringLiteral("G")});
        QCOMPARE(longa.codigo, 1);
        QVERIFY(longa.erros.contains(QStringLiteral("A senha tem 8 caracteres; o máximo é 7")));
    }

    // The real program, run where no session runtime folder is set (root's shell, cron):
    // standard error holds only the tool's own messages.
    void soMensagensProprias()
    {
        // Starts from the test's environment and removes only the runtime folder and the platform
        // choice.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        ambiente.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Runs the built executable and collects its exit code and both streams as a Resultado.
        auto roda = [&](const QStringList &args) {
            QProcess p;
            p.setProcessEnvironment(ambiente);
            p.start(QStringLiteral(PONTO_ADMIN_EXECUTAVEL), args);
            // Waits up to 60 seconds. Not finishing, or an abnormal exit, gives code -1 instead of
            // an exit code.
            const bool terminou = p.waitForFinished(60000);
            QString erros = QString::fromUtf8(p.readAllStandardError());
            // The tests' own server runs without disk syncs for speed, and the program rightly
            // warns about such a server: that warning is its own message.
            if (m_base.teste().servidor())
                erros.remove(QRegularExpression(
                    QStringLiteral("^ponto\\.banco\\.servidor: the database server runs with "
                                   "fsync[^\\n]*\\n"),
                    QRegularExpression::MultilineOption));
            // Standard output is read only after the error stream has been filtered.
            return Resultado{terminou && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                             QString::fromUtf8(p.readAllStandardOutput()), erros};
        };
        // The same demo creation as criarDemo, with the server option when the backend has one.
        Resultado r = roda(QStringList{QStringLiteral("criar"), m_pasta} +
                           m_base.teste().opcaoServidor() + QStringList{QStringLiteral("--demo")});
        // Nothing on standard error, and the success message names the folder.
        QCOMPARE(r.erros, QString());
        QCOMPARE(r.codigo, 0);
        QVERIFY(r.saida.contains(m_pasta));
        // Listing punches is also silent on standard error.
        r = roda({QStringLiteral("registros"), m_pasta});
        QCOMPARE(r.erros, QString());
        QCOMPARE(r.codigo, 0);
        // A failure still says why.
        r = roda({QStringLiteral("funcionario"), m_pasta, QStringLiteral("--codigo"),
                  QStringLiteral("1234567"), QStringLiteral("--nome"), QStringLiteral("X"),
                  QStringLiteral("--senha"), QStringLiteral("1")});
        // A refused command exits 1 and its own reason still reaches standard error.
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("'1234567' tem mais de 6 caracteres")),
                 qPrintable(r.erros));
    }

    // Parameter names are matched without regard to case, and all the pairs in one command are
    // applied together.
    void parametros()
    {
        QCOMPARE(criar(m_pasta).codigo, 0);
        // A parameter name in lower case, a time and a decimal number of minutes, in one command.
        QCOMPARE(admin({QStringLiteral("parametros"), m_pasta, QStringLiteral("UsaVerificacao=S"),
                        QStringLiteral("limitevodido2=12:30:00"),
                        QStringLiteral("LimiteVodidoAntes=7.5")})
                     .codigo,
                 0);
        // Stored as given: S, the time and 7.5.
        QCOMPARE(linhas(QStringLiteral(
                     "SELECT UsaVerificacao, LimiteVodido2, LimiteVodidoAntes FROM Parametro")),
                 QStringList{QStringLiteral("S|12:30:00|7.5")});
        // An incomplete time, an hour past 23, a word for a number, two letters for a flag, an
        // unknown name, and a name this command does not accept.
        const char *ruins[] = {"LimiteVodido1=8:00",     "LimiteVodido1=25:00:00",
                               "LimiteVodidoDepois=dez", "UsaVerificacao=SS",
                               "Inexistente=1",          "Registro=5"};
        // Each one alone exits with 1.
        for (const char *ruim : ruins) {
            const Resultado r =
                admin({QStringLiteral("parametros"), m_pasta, QString::fromLatin1(ruim)});
            QCOMPARE(r.codigo, 1);
        }
        // A refused command changes nothing, not even the valid pairs before the bad one.
        QCOMPARE(admin({QStringLiteral("parametros"), m_pasta, QStringLiteral("UsaVerificacao=N"),
                        QStringLiteral("LimiteVodido1=x")})
                     .codigo,
                 1);
        // UsaVerificacao is still S and the parameter table still has one row, so the valid N
        // before the bad pair was not written.
        QCOMPARE(linhas(QStringLiteral("SELECT MAX(UsaVerificacao), COUNT(*) FROM Parametro")),
                 QStringList{QStringLiteral("S|1")});
    }

    // Lists punches as a table or as CSV, filtered by a date range.
    void registros()
    {
        QCOMPARE(criar(m_pasta).codigo, 0);
        {
            // Two punches for employee 000001 are inserted directly; the second has no Saida1.
            Sessao sessao;
            sessao.adicionaSenha(SenhaTabelas::senha());
            BancoDados banco(sessao);
            banco.abrePasta(m_pasta);
            QSqlQuery q(banco.conexao());
            QVERIFY(q.exec(QStringLiteral(
                "INSERT INTO EPontos (Numero, Data, Codigofunc, Nomefunc, Entrada1, Saida1) VALUES "
                "('0000000001', '2026-12-10', '000001', 'ANA, A', '08:00', '12:00'), "
                "('0000000002', '2026-12-11', '000001', 'ANA, A', '08:01', NULL)")));
        }
        // --de 2026-12-11 keeps only the second punch.
        const Resultado tabela = admin({QStringLiteral("registros"), m_pasta,
                                        QStringLiteral("--de"), QStringLiteral("2026-12-11")});
        QCOMPARE(tabela.codigo, 0);
        // Four non-empty lines: the punch row is the third and the count the fourth.
        const QStringList linhasSaida = tabela.saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(linhasSaida.size(), 4);
        // The row is column-aligned; the empty Saida1 after 08:01 is not checked.
        QVERIFY(linhasSaida.at(2).startsWith(
            QStringLiteral("0000000002  2026-12-11  000001      ANA, A    08:01")));
        // One row gives the singular "registro".
        QCOMPARE(linhasSaida.at(3), QStringLiteral("1 registro"));

        // --ate 2026-12-10 keeps only the first punch, as CSV.
        const Resultado csv = admin({QStringLiteral("registros"), m_pasta, QStringLiteral("--csv"),
                                     QStringLiteral("--ate"), QStringLiteral("2026-12-10")});
        QCOMPARE(csv.codigo, 0);
        // A fixed header names all ten columns. A name holding a comma is quoted, and the four
        // empty punch fields become empty fields.
        QCOMPARE(
            csv.saida,
            QStringLiteral(
                "Numero,Data,Codigofunc,Nomefunc,Entrada1,Saida1,Entrada2,Saida2,Entrada3,Saida3\n"
                "0000000001,2026-12-10,000001,\"ANA, A\",08:00,12:00,,,,\n"));
    }

    // An installation on a shared folder moves to the server with its rows, and every
    // command (and station) that opens the folder afterwards works on the server.
    void migrar()
    {
        // On the file backend the slot is skipped: there is no server to move to.
        if (!m_base.teste().servidor())
            QSKIP("moves a folder to the server");
        // A connection string built from the fixture's database name, host, port and user.
        const QStringList migrar{
            QStringLiteral("migrar"), m_pasta, QStringLiteral("--postgresql"),
            QStringLiteral("dbname=%1 host=%2 port=%3 user=%4")
                .arg(m_base.teste().conexao().banco, m_base.teste().conexao().servidor)
                .arg(m_base.teste().conexao().porta)
                .arg(m_base.teste().conexao().usuario)};
        // Created without the server option, so the folder starts with its local file.
        QCOMPARE(admin({QStringLiteral("criar"), m_pasta, QStringLiteral("--demo")}).codigo, 0);
        // Photos captured as text before the move, to compare after it.
        const QStringList fotos = linhas(QStringLiteral("SELECT Foto FROM Funcionar ORDER BY 1"));
        {
            Sessao sessao;
            BancoDados banco(sessao);
            banco.abrePasta(m_pasta);
            QSqlQuery q(banco.conexao());
            QVERIFY(q.exec(QStringLiteral(
                "INSERT INTO EPontos (Numero, Data, Codigofunc, Nomefunc, Entrada1, Horasnormais) "
                "VALUES ('0000000007', '2026-12-10', '000001', 'ANA', '08:00', 0)")));
            // The punch journal moves too, and its chain still checks on the server.
            TransacaoEscrita t(banco);
            DiarioPonto(banco).acrescenta(QDateTime(QDate(2026, 12, 10), QTime(8, 0)),
                                          QStringLiteral("000001"), QStringLiteral("12345678909"),
                                          QStringLiteral("estacao"), Batida::Entrada1);
            t.confirma();
            // A folder from before the journal's record types and the employer's place of
            // work: the move gives the tables those columns.
            for (const char *sql : {"ALTER TABLE DiarioPonto DROP COLUMN Tipo",
                                    "ALTER TABLE DiarioPonto DROP COLUMN Dados",
                                    "ALTER TABLE DiarioPonto DROP COLUMN Responsavel",
                                    "ALTER TABLE Empresa DROP COLUMN Local"})
                QVERIFY2(q.exec(QString::fromLatin1(sql)), qPrintable(q.lastError().text()));
        }
        // The move prints nothing on standard error and succeeds.
        const Resultado r = admin(migrar);
        QCOMPARE(r.erros, QString());
        QCOMPARE(r.codigo, 0);
        // Per-table counts for the four demo employees, the one punch and the one journal entry,
        // singular for one.
        QVERIFY(r.saida.contains(QStringLiteral("Funcionar: 4 registros copiados\n")));
        QVERIFY(r.saida.contains(QStringLiteral("EPontos: 1 registro copiado\n")));
        QVERIFY(r.saida.contains(QStringLiteral("DiarioPonto: 1 registro copiado\n")));
        // Afterwards the folder holds the connection file, and its local database is renamed, not
        // deleted.
        QVERIFY(QFile::exists(m_pasta + u'/' + ConexaoServidor::kArquivo));
        QVERIFY(!QFile::exists(m_pasta + QStringLiteral("/BancoDados.sqlite")));
        QVERIFY(QFile::exists(m_pasta + QStringLiteral("/BancoDados.sqlite.migrado")));

        // Read back through the folder, now on the server.
        QCOMPARE(linhas(QStringLiteral("SELECT Foto FROM Funcionar ORDER BY 1")), fotos);
        // Reading through the folder now reaches the server and finds the copied punch.
        const Resultado reg =
            admin({QStringLiteral("registros"), m_pasta, QStringLiteral("--csv")});
        QVERIFY2(reg.saida.contains(QStringLiteral("0000000007,2026-12-10,000001,ANA,08:00")),
                 qPrintable(reg.saida));
        // The journal chain written before the move still verifies.
        QCOMPARE(admin({QStringLiteral("verificar"), m_pasta}).codigo, 0);
        // The re-added columns are null on the copied rows: Tipo reads "nulo", and no Empresa row
        // has a Local.
        QCOMPARE(linhas(QStringLiteral("SELECT COALESCE(Tipo, 'nulo') FROM DiarioPonto")),
                 QStringList{QStringLiteral("nulo")});
        QCOMPARE(linhas(QStringLiteral("SELECT COUNT(Local) FROM Empresa")),
                 QStringList{QStringLiteral("0")});
        // New rows get keys after the copied ones.
        QCOMPARE(admin({QStringLiteral("funcionario"), m_pasta, QStringLiteral("--codigo"),
                        QStringLiteral("5"), QStringLiteral("--nome"), QStringLiteral("EVA"),
                        QStringLiteral("--senha"), QStringLiteral("5")})
                     .codigo,
                 0);
        // The new employee's key is 5, after the four copied rows.
        QCOMPARE(linhas(QStringLiteral("SELECT Controle FROM Funcionar WHERE Codigo = '000005'")),
                 QStringList{QStringLiteral("5")});

        // A folder already moved is refused rather than copied again.
        const Resultado de_novo = admin(migrar);
        QCOMPARE(de_novo.codigo, 1);
        QVERIFY(de_novo.erros.contains(QStringLiteral("já aponta para um servidor")));

        // A server database that already has the tables refuses another folder's rows, and
        // that folder stays as it was.
        const QString outra = m_base.caminho(QStringLiteral("outra"));
        // A second local folder, created without the server option.
        QCOMPARE(admin({QStringLiteral("criar"), outra}).codigo, 0);
        QStringList paraOutra = migrar;
        // Only the folder argument changes; the server connection stays the same.
        paraOutra[1] = outra;
        const Resultado recusada = admin(paraOutra);
        QCOMPARE(recusada.codigo, 1);
        QVERIFY2(recusada.erros.contains(QStringLiteral("já tem a tabela")),
                 qPrintable(recusada.erros));
        // The refused folder keeps its local database and gets no connection file.
        QVERIFY(QFile::exists(outra + QStringLiteral("/BancoDados.sqlite")));
        QVERIFY(!QFile::exists(outra + u'/' + ConexaoServidor::kArquivo));
    }

    // The fixture's root holds no database, so a command on it is refused with 1 rather than
    // treated as a usage error.
    void pastaSemBanco()
    {
        const Resultado r = admin({QStringLiteral("registros"), m_base.raiz()});
        QCOMPARE(r.codigo, 1);
        QVERIFY(r.erros.contains(QStringLiteral("não contém um banco de dados")));
    }
};

// Builds the test runner's entry point for this class.
QTEST_MAIN(TstPontoAdmin)
#include "tst_pontoadmin.moc"
