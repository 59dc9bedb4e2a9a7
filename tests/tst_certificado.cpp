/*
 * Tests for storing, reading back and reporting the installation's A1 certificate, run once per
 * backend row, mostly through the ponto-admin commands that `admin` runs and then by reading the
 * folder's database directly. `initTestCase` makes one test authority and one valid certificate,
 * which every test reuses. `init` creates a fresh data folder for each test. When the row's
 * backend cannot start, `m_pasta` stays empty and most tests return without checking anything. The
 * refusal and report cases each start from a valid setup and change one thing: the password, the
 * file, the key file or the stored row.
 */
#include "assinatura/Cofre.h"
#include "common/ChaveInstalacao.h"
#include "data/CertificadoInstalacao.h"
#include "data/Esquema.h"
#include "tests/apoio/AutoridadeTeste.h"
#include "tests/apoio/ExecutaAdmin.h"
#include "tests/apoio/Falha.h"
#include "tests/apoio/FixtureBackend.h"
#include "tools/LinhaDeComando.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// The installation's signing certificate: given once with ponto-admin, kept in the database
// with its password enciphered under the installation key, read back by every station, and
// reported by verificar.
class TstCertificado : public QObject
{
    Q_OBJECT

private:
    // Starts each test; when it cannot start, the folder path stays empty and the test stops
    // early.
    FixtureBackend m_base;
    // The data folder of the current test, empty when the backend did not start; `migrar` points
    // it at another folder part-way through.
    QString m_pasta;
    std::unique_ptr<AutoridadeTeste> m_ac;
    // Issued once in `initTestCase` and shared by every test, so a test that needs a different
    // certificate copies it or issues another.
    AutoridadeTeste::A1 m_a1;

    // Arguments come in the order certificado, folder, file, --senha, password; the "semSenha"
    // case keeps only the first three to drop the password option.
    QStringList comando(const AutoridadeTeste::A1 &a1) const
    {
        return {QStringLiteral("certificado"), m_pasta, a1.arquivo, QStringLiteral("--senha"),
                a1.senha};
    }

    // Runs `sql` with `valor` bound, on the folder's database.
    void executa(const QString &sql, const QVariant &valor = {})
    {
        // Opens the folder anew on each call, so the statement runs on its own connection and not
        // on one that `admin` used.
        Pasta pasta(m_pasta);
        QSqlQuery q(pasta.banco.conexao());
        // With no value to bind, the SQL runs directly; `tabelaCriadaNoUso` uses this for DROP
        // TABLE.
        if (!valor.isValid()) {
            QVERIFY2(q.exec(sql), qPrintable(sql));
            return;
        }
        QVERIFY(q.prepare(sql));
        q.addBindValue(valor);
        QVERIFY2(q.exec(), qPrintable(sql));
    }

private Q_SLOTS:
    // Each row names a backend, so every test below runs once per backend.
    void initTestCase_data() { FixtureBackend::linhas(); }
    void initTestCase()
    {
        m_ac = std::make_unique<AutoridadeTeste>();
        QVERIFY2(m_ac->valida(), qPrintable(m_ac->erro()));
        // The password mixes a space, '@' and accented letters, so its UTF-8 and Latin-1 bytes
        // differ and both encodings can be searched for in the stored data.
        m_a1 = m_ac->valido(QStringLiteral("s3nh@ ção"));
        QVERIFY2(!m_a1.p12.isEmpty(), qPrintable(m_ac->erro()));
    }
    void init()
    {
        m_pasta.clear();
        if (!m_base.inicia())
            return;
        m_pasta = m_base.pastaDados();
        const ResultadoAdmin r =
            admin(QStringList{QStringLiteral("criar"), m_pasta} + m_base.teste().opcaoServidor());
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
    }
    void cleanup() { m_base.encerra(); }

    // Given once, read back by any station; the password is nowhere in clear; a second
    // certificate (its password from the environment) takes the first one's place.
    void guardaECarrega()
    {
        const ResultadoAdmin r = admin(comando(m_a1));
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QVERIFY2(r.saida.contains(QStringLiteral("Titular: ") + m_a1.titular), qPrintable(r.saida));
        QVERIFY(r.saida.contains(QStringLiteral("Válido de ")));

        {
            Pasta pasta(m_pasta);
            const CertificadoA1 c =
                CertificadoInstalacao::carrega(pasta.banco, QDateTime::currentDateTime());
            QCOMPARE(c.titular(), m_a1.titular);
            QSqlQuery q(pasta.banco.conexao());
            QVERIFY(q.exec(QStringLiteral("SELECT * FROM Certificado")));
            QVERIFY(q.next());
            // Each column of the stored row is checked against both encodings of the password.
            for (int i = 0; i < q.record().count(); ++i) {
                const QByteArray valor = q.value(i).toByteArray();
                QVERIFY(!valor.contains(m_a1.senha.toUtf8()));
                QVERIFY(!valor.contains(m_a1.senha.toLatin1()));
            }
            // The table holds exactly one row after the first certificate is given.
            QVERIFY(!q.next());
        }
        // With the SQLite backend, the whole database file is also scanned, so the password
        // appears in no page of it.
        if (!m_base.teste().servidor()) {
            QFile banco(QDir(m_pasta).filePath(BancoDados::kArquivoSqlite));
            QVERIFY(banco.open(QIODevice::ReadOnly));
            QVERIFY(!banco.readAll().contains(m_a1.senha.toUtf8()));
        }

        AutoridadeTeste::Pedido pedido;
        pedido.titular = QStringLiteral("OUTRA EMPRESA LTDA:11222333000181");
        const AutoridadeTeste::A1 outro = m_ac->emite(pedido);
        QVERIFY2(!outro.p12.isEmpty(), qPrintable(m_ac->erro()));
        // No --senha here: the password comes from the environment, and it is unset right after so
        // later tests do not inherit it.
        qputenv("PONTO_SENHA_CERTIFICADO", outro.senha.toUtf8());
        const ResultadoAdmin troca = admin({QStringLiteral("certificado"), m_pasta, outro.arquivo});
        qunsetenv("PONTO_SENHA_CERTIFICADO");
        QVERIFY2(troca.codigo == 0, qPrintable(troca.erros));
        Pasta pasta(m_pasta);
        QCOMPARE(
            CertificadoInstalacao::carrega(pasta.banco, QDateTime::currentDateTime()).titular(),
            outro.titular);
        QSqlQuery q(pasta.banco.conexao());
        // A count of one shows the second certificate replaced the first rather than being added
        // beside it.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Certificado")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // A certificate that could not sign is refused with the reason, and nothing is stored.
    void guardaRecusa_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("mensagem");
        // Exit code 1 means a certificate was refused; 2 means the command line itself lacks the
        // password.
        QTest::newRow("senha errada") << "senha" << 1 << "A senha do certificado A1 não confere";
        QTest::newRow("vencido") << "vencido" << 1 << "venceu em";
        QTest::newRow("ainda não vale") << "futuro" << 1 << "só vale a partir de";
        QTest::newRow("sem chave privada") << "semChave" << 1 << "não contém a chave privada";
        QTest::newRow("não é PKCS#12") << "pem" << 1 << "não é um certificado A1";
        QTest::newRow("arquivo inexistente")
            << "inexistente" << 1 << "Não foi possível ler o certificado";
        QTest::newRow("sem senha") << "semSenha" << 2 << "falta a senha do certificado";
    }
    void guardaRecusa()
    {
        QFETCH(QString, caso);
        QFETCH(int, codigo);
        QFETCH(QString, mensagem);
        if (m_pasta.isEmpty())
            return;
        // Starts from the valid certificate and changes only what the case names.
        AutoridadeTeste::A1 a1 = m_a1;
        AutoridadeTeste::Pedido pedido;
        if (caso == QLatin1String("senha"))
            a1.senha = QStringLiteral("errada");
        else if (caso == QLatin1String("vencido"))
            a1 = m_ac->vencido();
        else if (caso == QLatin1String("futuro")) {
            // Its validity starts 10 days from now, so it is not yet valid today.
            pedido.de = QDateTime::currentDateTimeUtc().addDays(10);
            a1 = m_ac->emite(pedido);
        } else if (caso == QLatin1String("semChave")) {
            pedido.semChave = true;
            a1 = m_ac->emite(pedido);
        } else if (caso == QLatin1String("pem"))
            a1.arquivo = m_ac->certificadoCa();
        else if (caso == QLatin1String("inexistente"))
            a1.arquivo = m_base.caminho(QStringLiteral("nao-existe.p12"));
        QStringList args = comando(a1);
        if (caso == QLatin1String("semSenha"))
            args = args.mid(0, 3);
        const ResultadoAdmin r = admin(args);
        QCOMPARE(r.codigo, codigo);
        QVERIFY2(r.erros.contains(mensagem), qPrintable(r.erros));
        Pasta pasta(m_pasta);
        // `guardado` false shows that the refused certificate left nothing in the database.
        QVERIFY(!CertificadoInstalacao::estado(pasta.banco, QDateTime::currentDateTime()).guardado);
    }

    // What verificar says of the certificate, and why a stored one no longer signs. A problem
    // with the certificate is no fault of the journal: the exit code stays 0.
    void estado_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("relato");
        QTest::newRow("pode assinar") << "ok"
                                      << "Certificado A1 de EMPRESA DEMONSTRAÇÃO LTDA";
        QTest::newRow("nenhum, registro legal")
            << "nenhum"
            << "não tem certificado digital A1; informe-o com: ponto-admin "
               "certificado PASTA ARQUIVO.p12 --senha SENHA";
        QTest::newRow("sem a chave da instalação") << "semChave"
                                                   << "não existe, e sem ela";
        QTest::newRow("chave danificada") << "chaveDanificada"
                                          << "está danificada";
        QTest::newRow("senha não abre mais") << "senhaMudou"
                                             << "O certificado A1 guardado não abre";
        QTest::newRow("venceu depois de guardado") << "vencido"
                                                   << "venceu em";
    }
    void estado()
    {
        QFETCH(QString, caso);
        QFETCH(QString, relato);
        if (m_pasta.isEmpty())
            return;
        // The employer record turns the folder into a legal register, so having no certificate is
        // reported (the "nenhum" case) rather than ignored.
        QVERIFY(admin({QStringLiteral("empresa"), m_pasta,
                       QStringLiteral("Documento=11.222.333/0001-81"),
                       QStringLiteral("RazaoSocial=PADARIA"),
                       QStringLiteral("RegistroInpi=51202300000100017"),
                       QStringLiteral("DocumentoDesenvolvedor=11444777000161"),
                       QStringLiteral("--responsavel"), QStringLiteral("390.533.447-05")})
                    .codigo == 0);
        // "nenhum" stores nothing; "vencido" stores its own certificate below, so neither gives
        // the valid one here.
        if (caso != QLatin1String("nenhum") && caso != QLatin1String("vencido"))
            QCOMPARE(admin(comando(m_a1)).erros, QString());
        const QString chave = ChaveInstalacao::caminho(m_pasta);
        if (caso == QLatin1String("semChave"))
            QVERIFY(QFile::remove(chave));
        if (caso == QLatin1String("chaveDanificada")) {
            QFile f(chave);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Five bytes replace the key, which verificar then reports as damaged.
            QCOMPARE(f.write("curta"), 5);
        }
        if (caso == QLatin1String("senhaMudou"))
            executa(QStringLiteral("UPDATE Certificado SET SenhaCifrada = ?"),
                    Cofre::cifra("outra senha", ChaveInstalacao::le(m_pasta)));
        if (caso == QLatin1String("vencido")) {
            const AutoridadeTeste::A1 vencido = m_ac->vencido();
            Pasta pasta(m_pasta);
            // Stored directly, without ponto-admin, which refuses an expired certificate (as the
            // "vencido" row of `guardaRecusa` shows); the moment given is a year back.
            CertificadoInstalacao::guarda(pasta.banco, vencido.p12, vencido.senha,
                                          QDateTime::currentDateTime().addYears(-1));
        }
        const ResultadoAdmin r = admin({QStringLiteral("verificar"), m_pasta});
        // Without the key the journal's seals cannot be checked either, which fails the check.
        const bool semChave =
            caso == QLatin1String("semChave") || caso == QLatin1String("chaveDanificada");
        QCOMPARE(r.codigo, semChave ? 1 : 0);
        QVERIFY2(r.saida.contains(relato), qPrintable(r.saida));
        // The warning that the certificate cannot sign appears in every case except "ok".
        QCOMPARE(r.saida.contains(QStringLiteral("Atenção: o certificado A1 não pode assinar")),
                 caso != QLatin1String("ok"));

        Pasta pasta(m_pasta);
        // `falhaDe` captures the message that loading the certificate fails with; it is empty only
        // for "ok", and verificar must print that same message.
        const QString falha = falhaDe(
            [&] { CertificadoInstalacao::carrega(pasta.banco, QDateTime::currentDateTime()); });
        QCOMPARE(falha.isEmpty(), caso == QLatin1String("ok"));
        QVERIFY(caso == QLatin1String("ok") || r.saida.contains(falha));
    }

    // A folder made before the certificate's table existed gets it on first use.
    void tabelaCriadaNoUso()
    {
        if (m_pasta.isEmpty())
            return;
        // Removing the table makes the folder look as if it had been made before the table
        // existed.
        executa(QStringLiteral("DROP TABLE Certificado"));
        const ResultadoAdmin semTabela = admin({QStringLiteral("verificar"), m_pasta});
        QCOMPARE(semTabela.codigo, 0);
        // With the table gone, verificar says nothing about any certificate and still exits with
        // 0.
        QVERIFY(!semTabela.saida.contains(QStringLiteral("certificado")));
        QCOMPARE(admin(comando(m_a1)).erros, QString());
        Pasta pasta(m_pasta);
        QCOMPARE(
            CertificadoInstalacao::carrega(pasta.banco, QDateTime::currentDateTime()).titular(),
            m_a1.titular);
    }

    // A folder moved to the server keeps its certificate, and it still opens there: the key
    // file stays in the folder.
    void migrar()
    {
        if (m_pasta.isEmpty())
            return;
        // Only server rows run this, since the folder must have a server to move to.
        if (!m_base.teste().servidor())
            QSKIP("moves a folder to the server");
        const ConexaoServidor conexao = m_base.teste().conexao();
        const QString embutida = m_base.caminho(QStringLiteral("embutida"));
        QCOMPARE(admin({QStringLiteral("criar"), embutida}).erros, QString());
        // From here on, `comando` and `cleanup` refer to the embedded folder.
        m_pasta = embutida;
        QCOMPARE(admin(comando(m_a1)).erros, QString());
        // The test's own server folder already took the test database: free it first.
        QStringList tabelas{Esquema::kTabelaProtecao};
        for (const DefTabela *t : Esquema::tabelas() + Esquema::adicionais())
            tabelas << t->nome;
        m_base.teste().administra(
            QStringLiteral("DROP TABLE IF EXISTS %1").arg(tabelas.join(QStringLiteral(", "))));
        const ResultadoAdmin r =
            admin({QStringLiteral("migrar"), embutida, QStringLiteral("--postgresql"),
                   QStringLiteral("dbname=%1 host=%2 port=%3 user=%4")
                       .arg(conexao.banco, conexao.servidor)
                       .arg(conexao.porta)
                       .arg(conexao.usuario)});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        // The migration report must count the one stored certificate row.
        QVERIFY2(r.saida.contains(QStringLiteral("Certificado: 1 registro")), qPrintable(r.saida));
        Pasta pasta(embutida);
        // After migrating, the same folder opens on PostgreSQL, and the certificate still loads
        // there with the key file left in the folder.
        QVERIFY(pasta.banco.dialeto().nomeDriverQt() == QLatin1String("QPSQL"));
        QCOMPARE(
            CertificadoInstalacao::carrega(pasta.banco, QDateTime::currentDateTime()).titular(),
            m_a1.titular);
    }
};

QTEST_MAIN(TstCertificado)
#include "tst_certificado.moc"
