#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/ConexaoServidor.h"
#include "data/CriacaoBanco.h"
#include "data/ErroBanco.h"
#include "data/SenhaTabelas.h"
#include "data/Tabela.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/Falha.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray leBytes(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// servidor|porta|banco|usuario|senha|opcoes
QString resumo(const ConexaoServidor &c)
{
    return QStringList{c.servidor, QString::number(c.porta), c.banco, c.usuario,
                       c.senha,    c.opcoesLibpq()}
        .join(u'|');
}

// The sockets this process holds open, by descriptor.
QSet<int> soquetes()
{
    QSet<int> fds;
    const QDir dir(QStringLiteral("/proc/self/fd"));
    for (const QString &nome : dir.entryList(QDir::Files | QDir::System)) {
        char alvo[64] = {};
        const QByteArray caminho = QFile::encodeName(dir.filePath(nome));
        const ssize_t n = ::readlink(caminho.constData(), alvo, sizeof alvo - 1);
        if (n > 0 && qstrncmp(alvo, "socket:", 7) == 0)
            fds.insert(nome.toInt());
    }
    return fds;
}

// The folder of the newest PostgreSQL server programs installed, empty when there are none.
QString programasPostgres()
{
    const QDir raiz(QStringLiteral("/usr/lib/postgresql"));
    QStringList versoes = raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versoes.begin(), versoes.end(),
              [](const QString &a, const QString &b) { return a.toDouble() < b.toDouble(); });
    for (auto v = versoes.crbegin(); v != versoes.crend(); ++v)
        if (QFile::exists(raiz.filePath(*v + QStringLiteral("/bin/initdb"))))
            return raiz.filePath(*v + QStringLiteral("/bin"));
    const QString noCaminho = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    return noCaminho.isEmpty() ? QString() : QFileInfo(noCaminho).absolutePath();
}

// A PostgreSQL server of one test's own, in a temporary folder and on a Unix socket there,
// for what must not be done to the server the other tests share: stopping it at once. As
// root it runs as the user "postgres", since the server refuses to run as root.
class ServidorProprio
{
public:
    static constexpr int kPorta = 5498;

    explicit ServidorProprio(QString programas) : m_programas(std::move(programas))
    {
        if (::geteuid() == 0)
            if (const passwd *pw = ::getpwnam("postgres"))
                (void)::chown(QFile::encodeName(m_pasta.path()).constData(), pw->pw_uid,
                              pw->pw_gid);
    }
    ~ServidorProprio()
    {
        if (QFile::exists(dados() + QStringLiteral("/postmaster.pid")))
            pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    }
    ServidorProprio(const ServidorProprio &) = delete;
    ServidorProprio &operator=(const ServidorProprio &) = delete;

    // Empty when the server is up, otherwise what went wrong.
    QString inicia()
    {
        QString falha = executa(
            QStringLiteral("initdb"),
            {QStringLiteral("-D"), dados(), QStringLiteral("-U"), QStringLiteral("postgres"),
             QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
             QStringLiteral("UTF8"), QStringLiteral("--no-locale"), QStringLiteral("--no-sync")});
        if (falha.isEmpty())
            falha = pgCtl({QStringLiteral("-o"),
                           QStringLiteral("-c listen_addresses='' -k %1 -p %2 -c fsync=off "
                                          "-c full_page_writes=off")
                               .arg(m_pasta.path())
                               .arg(kPorta),
                           QStringLiteral("start")});
        return falha;
    }
    // The server stopped at once, without a word to its clients, and started again.
    QString reiniciaDeImediato()
    {
        return pgCtl(
            {QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("restart")});
    }
    ConexaoServidor conexao() const
    {
        return ConexaoServidor::deTexto(
            QStringLiteral("host=%1 port=%2 dbname=postgres user=postgres")
                .arg(m_pasta.path())
                .arg(kPorta));
    }

private:
    QString dados() const { return m_pasta.filePath(QStringLiteral("dados")); }
    QString pgCtl(QStringList argumentos)
    {
        argumentos =
            QStringList{QStringLiteral("-D"), dados(),
                        QStringLiteral("-l"), m_pasta.filePath(QStringLiteral("servidor.log")),
                        QStringLiteral("-w"), QStringLiteral("-t"),
                        QStringLiteral("60")} +
            argumentos;
        return executa(QStringLiteral("pg_ctl"), argumentos);
    }
    QString executa(const QString &programa, const QStringList &argumentos)
    {
        QProcess p;
        // Inside its own folder: the user "postgres" may not enter the test's.
        p.setWorkingDirectory(m_pasta.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString caminho = m_programas + u'/' + programa;
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"),
                    QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                QStringLiteral("--"), caminho} +
                        argumentos);
        else
            p.start(caminho, argumentos);
        if (!p.waitForFinished(90000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            QFile log(m_pasta.filePath(QStringLiteral("servidor.log")));
            return QStringLiteral("%1 failed: %2%3")
                .arg(programa, QString::fromLocal8Bit(p.readAll()),
                     log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll())
                                                   : QString());
        }
        return {};
    }

    QString m_programas;
    QTemporaryDir m_pasta{QStringLiteral("/tmp/ponto-pg-proprio-XXXXXX")};
};

} // namespace

// The connection that sends a data folder to a PostgreSQL server: the text given to
// ponto-admin, the file in the folder, and opening the server through it.
class TstConexaoServidor : public QObject
{
    Q_OBJECT

    // One write after the connection broke while the station waited: it goes through, runs
    // once (nothing of a first try reached the database) and leaves its row once.
    static void gravaUmaVez(BancoDados &b)
    {
        int execucoes = 0;
        QCOMPARE(falhaDe([&] {
                     b.executaEscrita([&] {
                         ++execucoes;
                         QSqlQuery q(b.conexao());
                         if (!q.exec(QStringLiteral(
                                 "INSERT INTO EPontos (Numero) VALUES ('0000000001')")))
                             throw erroDeBanco(q.lastError());
                     });
                 }),
                 QString());
        QCOMPARE(execucoes, 1);
        QSqlQuery q(b.conexao());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM EPontos")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

private Q_SLOTS:
    void deTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("palavras-chave") << "host=/tmp/pg port=5499 dbname=ponto user=ana"
                                        << "/tmp/pg|5499|ponto|ana||";
        QTest::newRow("aspas, escapes e brancos em volta do =")
            << "dbname = 'meu banco' password='a b\\'c\\\\' sslmode=require"
            << "|0|meu banco||a b'c\\|sslmode=require";
        QTest::newRow("opções voltam citadas") << "dbname=p options='-c x=1'"
                                               << "|0|p|||options='-c x=1'";
        QTest::newRow("URI") << "postgresql://ana:s%40nha@db.empresa:6543/ponto?sslmode=require"
                             << "db.empresa|6543|ponto|ana|s@nha|sslmode=require";
        QTest::newRow("URI com pasta do socket") << "postgres://%2Fvar%2Frun%2Fpostgresql/ponto"
                                                 << "/var/run/postgresql|0|ponto|||";
        QTest::newRow("URI IPv6") << "postgresql://[::1]:5433/ponto"
                                  << "::1|5433|ponto|||";
    }
    void deTexto()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(resumo(ConexaoServidor::deTexto(texto)), esperado);
    }

    void textoRecusado_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("sem banco") << "host=x user=y"
                                   << "O texto de conexão não informa o banco de dados (dbname)";
        QTest::newRow("sem =") << "dbname"
                               << "Texto de conexão inválido: falta \"=\" depois de \"dbname\"";
        QTest::newRow("aspas sem fim") << "dbname='x"
                                       << "Texto de conexão inválido: aspas sem fim no valor de "
                                          "dbname";
        QTest::newRow("porta") << "dbname=x port=70000"
                               << "Porta inválida em texto de conexão: '70000'";
    }
    void textoRecusado()
    {
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        QCOMPARE(falhaDe([&] { ConexaoServidor::deTexto(texto); }), mensagem);
    }

    // The password is kept enciphered at rest and comes back whole; a file that is not
    // usable says which file and why.
    void arquivo()
    {
        QTemporaryDir dir;
        const QString caminho = dir.filePath(ConexaoServidor::kArquivo);
        ConexaoServidor c = ConexaoServidor::deTexto(
            "host=db port=5432 dbname=ponto user=ana password='Senh@ çá 1' sslmode=require");
        c.gravaArquivo(caminho);
        const QByteArray bytes = leBytes(caminho);
        QVERIFY(!bytes.contains("Senh@"));
        QVERIFY(bytes.contains("[PostgreSQL]\n"));
        QVERIFY(bytes.contains("\nOpcoes=sslmode=require\n"));
        QCOMPARE(resumo(ConexaoServidor::leArquivo(caminho)), resumo(c));

        // No password: the key is left out, and libpq's password file serves.
        c.senha.clear();
        c.gravaArquivo(caminho);
        QVERIFY(!leBytes(caminho).contains("Senha="));
        QCOMPARE(ConexaoServidor::leArquivo(caminho).senha, QString());

        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[postgresql]\nbanco=ponto\nsenha=XYZ\n");
        f.close();
        QCOMPARE(falhaDe([&] { ConexaoServidor::leArquivo(caminho); }),
                 QStringLiteral("A senha do arquivo de conexão %1 não pôde ser lida: Erro "
                                "decriptografando, texto com problemas")
                     .arg(caminho));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[PostgreSQL]\nServidor=db\n");
        f.close();
        QCOMPARE(falhaDe([&] { ConexaoServidor::leArquivo(caminho); }),
                 QStringLiteral("O arquivo de conexão %1 não informa o banco de dados (Banco)")
                     .arg(caminho));

        // A password the cipher's code page cannot hold is refused, not stored garbled.
        c.senha = QStringLiteral("senha→");
        QVERIFY(!falhaDe([&] { c.gravaArquivo(caminho); }).isEmpty());
    }

    // A user that must give a password reaches the server through the folder's file; a
    // wrong password, or none, is refused with the server's reason. The server's password
    // file serves as well.
    void senhaNoServidor()
    {
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        BancoTeste teste(BancoTeste::kPostgres);
        QTemporaryDir dir;
        const QString pasta = dir.filePath(QStringLiteral("dados"));
        teste.criaPasta(pasta);
        const QString usuario =
            QStringLiteral("ponto_senha_%1").arg(QCoreApplication::applicationPid());
        teste.criaUsuarioComSenha(usuario, QStringLiteral("s3 'cr3t"));

        ConexaoServidor c = teste.conexao();
        c.usuario = usuario;
        c.senha = QStringLiteral("s3 'cr3t");
        QFile::remove(pasta + u'/' + ConexaoServidor::kArquivo);
        c.gravaArquivo(pasta + u'/' + ConexaoServidor::kArquivo);
        Sessao sessao;
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados banco(sessao);
        banco.abrePasta(pasta);
        QCOMPARE(banco.dialeto().nomeDriverQt(), QStringLiteral("QPSQL"));
        Tabela funcionar(banco, QStringLiteral("Funcionar"));
        funcionar.defineCampoIndice(QStringLiteral("Codigo"));
        funcionar.abre();
        banco.fecha();

        c.senha = QStringLiteral("errada");
        c.gravaArquivo(pasta + u'/' + ConexaoServidor::kArquivo);
        const QString falha = falhaDe([&] { banco.abrePasta(pasta); });
        QVERIFY2(falha.startsWith(QStringLiteral("Não foi possível abrir o ") + c.descricao()) &&
                     falha.contains(usuario),
                 qPrintable(falha));
        QVERIFY(!banco.conectado());

        // Without a password in the file, libpq reads the password file the options name.
        const QString senhas = dir.filePath(QStringLiteral("pgpass"));
        QFile arquivoSenhas(senhas);
        QVERIFY(arquivoSenhas.open(QIODevice::WriteOnly));
        arquivoSenhas.write(QStringLiteral("*:*:*:%1:s3 'cr3t\n").arg(usuario).toUtf8());
        arquivoSenhas.close();
        QFile::setPermissions(senhas, QFile::ReadOwner | QFile::WriteOwner);
        c.senha.clear();
        c.opcoes = {{QStringLiteral("passfile"), senhas}};
        c.gravaArquivo(pasta + u'/' + ConexaoServidor::kArquivo);
        QCOMPARE(falhaDe([&] { banco.abrePasta(pasta); }), QString());
    }

    // The connection file sends the folder to the server even when an embedded database is
    // still there (an installation moved to a server).
    void arquivoDeConexaoVence()
    {
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        BancoTeste teste(BancoTeste::kPostgres);
        QTemporaryDir dir;
        CriacaoBanco::criaPastaSqlite(dir.path());
        teste.conexao().gravaArquivo(dir.filePath(ConexaoServidor::kArquivo));
        Sessao sessao;
        BancoDados banco(sessao);
        // The server's database has no tables yet: opening works, the tables do not.
        banco.abrePasta(dir.path());
        QCOMPARE(banco.dialeto().nomeDriverQt(), QStringLiteral("QPSQL"));
        QVERIFY(!banco.dialeto().tabelaExiste(banco.conexao(), QStringLiteral("Funcionar")));
    }

    // A creation that fails half-way leaves neither tables on the server nor a file in the
    // folder, so it can simply be run again.
    void criacaoQueFalhaNaoDeixaNada()
    {
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        BancoTeste teste(BancoTeste::kPostgres);
        QTemporaryDir dir;
        const QString falha = falhaDe([&] {
            CriacaoBanco::criaPastaServidor(dir.path(), teste.conexao(), [](BancoDados &b) {
                QSqlQuery q(b.conexao());
                q.exec(QStringLiteral("INSERT INTO Funcionar (Codigo) VALUES ('1')"));
                throw Erro(QStringLiteral("falhou no meio"));
            });
        });
        QCOMPARE(falha, QStringLiteral("falhou no meio"));
        QVERIFY(!QFile::exists(dir.filePath(ConexaoServidor::kArquivo)));
        BancoDados banco;
        banco.abreServidor(teste.conexao());
        for (const QString &tabela : {QStringLiteral("Funcionar"), QStringLiteral("Protecao")})
            QVERIFY(!banco.dialeto().tabelaExiste(banco.conexao(), tabela));
        banco.fecha();
        CriacaoBanco::criaPastaServidor(dir.path(), teste.conexao());
        QVERIFY(QFile::exists(dir.filePath(ConexaoServidor::kArquivo)));
    }

    // A connection that the server ended is opened again by the next read or write, and
    // nothing is run while the server refuses connections: a write is refused before it
    // starts, and runs exactly once when the server is back.
    void conexaoCaiEVolta()
    {
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        BancoTeste teste(BancoTeste::kPostgres);
        QTemporaryDir dir;
        teste.criaPasta(dir.path(), [](BancoDados &b) {
            QSqlQuery q(b.conexao());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Funcionar (Codigo, Nome) VALUES "
                                          "('000001', 'ANA')")));
        });
        const QString banco = teste.conexao().banco;
        auto derruba = [&] {
            teste.administra(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM "
                                            "pg_stat_activity WHERE datname = '%1'")
                                 .arg(banco),
                             false);
        };
        auto permiteConexoes = [&](bool permite) {
            teste.administra(
                QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                    .arg(banco, permite ? QStringLiteral("true") : QStringLiteral("false")),
                false);
        };
        Sessao sessao;
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados b(sessao);
        b.abrePasta(dir.path());
        Tabela funcionar(b, QStringLiteral("Funcionar"));
        funcionar.defineCampoIndice(QStringLiteral("Codigo"));
        funcionar.abre();

        derruba();
        QVERIFY(funcionar.localizaChave(QStringLiteral("000001")));
        QVERIFY(!b.conexaoPerdida());

        permiteConexoes(false);
        derruba();
        QVERIFY(!falhaDe([&] { funcionar.localizaChave(QStringLiteral("000001")); }).isEmpty());
        QVERIFY(b.conexaoPerdida());
        int execucoes = 0;
        auto escreve = [&] {
            b.executaEscrita([&] {
                ++execucoes;
                QSqlQuery q(b.conexao());
                if (!q.exec(QStringLiteral("INSERT INTO EPontos (Numero) VALUES ('0000000001')")))
                    throw erroDeBanco(q.lastError());
            });
        };
        const QString falha = falhaDe(escreve);
        QVERIFY2(
            falha.startsWith(QStringLiteral("Sem conexão com o servidor do banco de dados (%1)")
                                 .arg(teste.conexao().descricao())),
            qPrintable(falha));
        QCOMPARE(execucoes, 0);

        permiteConexoes(true);
        QCOMPARE(falhaDe(escreve), QString());
        QCOMPARE(execucoes, 1);
        QSqlQuery q(b.conexao());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM EPontos")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // A connection that broke while the station waited (between the code and the password)
    // is found by the punch's first statement: the punch runs again, once, on a new
    // connection, and is recorded; a read that meets it likewise. The broken session is
    // found whether the server ended it or went away without a word.
    void conexaoCaiEntreCodigoESenha_data()
    {
        QTest::addColumn<bool>("escrita");
        QTest::addColumn<bool>("semAviso");
        QTest::newRow("gravação, sessão encerrada") << true << false;
        QTest::newRow("leitura, sessão encerrada") << false << false;
        QTest::newRow("gravação, conexão cortada") << true << true;
        QTest::newRow("leitura, conexão cortada") << false << true;
    }
    void conexaoCaiEntreCodigoESenha()
    {
        QFETCH(bool, escrita);
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        BancoTeste teste(BancoTeste::kPostgres);
        QTemporaryDir dir;
        teste.criaPasta(dir.path(), [](BancoDados &b) {
            QSqlQuery q(b.conexao());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Funcionar (Codigo, Nome) VALUES "
                                          "('000001', 'ANA')")));
        });
        QFETCH(bool, semAviso);
        Sessao sessao;
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados b(sessao);
        const QSet<int> antes = soquetes();
        b.abrePasta(dir.path());
        const QSet<int> daEstacao = soquetes() - antes;
        QCOMPARE(daEstacao.size(), 1);
        Tabela funcionar(b, QStringLiteral("Funcionar"));
        funcionar.defineCampoIndice(QStringLiteral("Codigo"));
        funcionar.abre();
        QVERIFY(funcionar.localizaChave(QStringLiteral("000001")));

        if (semAviso) {
            // The network dropped, or the server restarted at once: the station's socket
            // is gone, and the driver still shows the connection as open.
            QCOMPARE(::shutdown(*daEstacao.cbegin(), SHUT_RDWR), 0);
        } else {
            teste.administra(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM "
                                            "pg_stat_activity WHERE datname = '%1'")
                                 .arg(teste.conexao().banco),
                             false);
        }
        if (!escrita) {
            QCOMPARE(falhaDe([&] { QVERIFY(funcionar.localizaChave(QStringLiteral("000001"))); }),
                     QString());
            return;
        }
        gravaUmaVez(b);
    }

    // A server stopped at once and started again while the station waited between the code
    // and the password: the connection still looks open and the server's last words are
    // lost, so the driver only says that the server closed it. The punch runs again, once,
    // on a new connection, and is recorded. The server is one of the test's own, because
    // stopping the shared one would end every other test's sessions.
    void servidorReiniciadoEntreCodigoESenha()
    {
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        const QString programas = programasPostgres();
        if (programas.isEmpty())
            QSKIP("PostgreSQL não está instalado (falta initdb)");
        ServidorProprio servidor(programas);
        const QString falhaAoIniciar = servidor.inicia();
        QVERIFY2(falhaAoIniciar.isEmpty(), qPrintable(falhaAoIniciar));
        QTemporaryDir dir;
        CriacaoBanco::criaPastaServidor(dir.path(), servidor.conexao(), [](BancoDados &b) {
            QSqlQuery q(b.conexao());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Funcionar (Codigo, Nome) VALUES "
                                          "('000001', 'ANA')")));
        });
        Sessao sessao;
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados b(sessao);
        b.abrePasta(dir.path());
        Tabela funcionar(b, QStringLiteral("Funcionar"));
        funcionar.defineCampoIndice(QStringLiteral("Codigo"));
        funcionar.abre();
        QVERIFY(funcionar.localizaChave(QStringLiteral("000001")));

        const QString falhaAoReiniciar = servidor.reiniciaDeImediato();
        QVERIFY2(falhaAoReiniciar.isEmpty(), qPrintable(falhaAoReiniciar));
        gravaUmaVez(b);
    }

    // What a new connection learns about a write transaction whose commit answer was lost:
    // committed, rolled back, or not known while it is still open.
    void desfechoDeUmaTransacao()
    {
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        BancoTeste teste(BancoTeste::kPostgres);
        QTemporaryDir dir;
        teste.criaPasta(dir.path(), [](BancoDados &) {});
        Sessao sessao;
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados b(sessao);
        b.abrePasta(dir.path());
        BancoDados outra(sessao);
        outra.abrePasta(dir.path());
        const Dialeto &d = b.dialeto();
        auto executa = [&](const QString &sql) {
            QSqlQuery q(b.conexao());
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        };

        const QVariant confirmada = d.iniciaEscrita(b.conexao());
        executa(QStringLiteral("INSERT INTO EPontos (Numero) VALUES ('0000000001')"));
        executa(QStringLiteral("COMMIT"));
        const QVariant desfeita = d.iniciaEscrita(b.conexao());
        executa(QStringLiteral("INSERT INTO EPontos (Numero) VALUES ('0000000002')"));
        executa(QStringLiteral("ROLLBACK"));
        const QVariant aberta = d.iniciaEscrita(b.conexao());
        QVERIFY(confirmada.isValid() && desfeita.isValid() && aberta.isValid());

        QCOMPARE(d.transacaoConfirmada(outra.conexao(), confirmada), std::optional<bool>(true));
        QCOMPARE(d.transacaoConfirmada(outra.conexao(), desfeita), std::optional<bool>(false));
        QCOMPARE(d.transacaoConfirmada(outra.conexao(), aberta), std::optional<bool>());
        executa(QStringLiteral("ROLLBACK"));
    }
};

QTEST_GUILESS_MAIN(TstConexaoServidor)
#include "tst_conexaoservidor.moc"
