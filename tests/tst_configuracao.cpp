#include "common/ArquivoConfiguracao.h"
#include "common/Erro.h"
#include "tests/apoio/Falha.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <unistd.h>

// Besides running the tests, this executable acts as a child process for the tests that need
// several processes on one settings file. The first argument selects the role:
//
//   --escritor <file> <name> <times> <start-file>
//       Waits until <start-file> exists, then <times> times writes the key "<name>-<i>" with
//       the value "v<i>" both in its own section "Estacao-<name>" and in the shared section
//       "Comum"; after each write the key "fixo" of section "Base" must still read "sim".
//       Exit code 0 when every write and check passed, 2 on a write failure, 3 on a check.
//   --leitor <file> <start-file> <stop-file>
//       Waits until <start-file> exists, then reads the key "fixo" of section "Base" over and
//       over until <stop-file> exists. Exit code 0 when every read gave "sim", 3 otherwise.
//   --trava <file>
//       Takes the settings file's lock, prints "travado" and waits to be killed.
//   --sem-parar <file> <name>
//       Rewrites the key "DiretorioPadrao" of its computer's section "TelaConfigBdeVodido-<name>"
//       with a long value "/DADOS/<name>/<i>/xxx...", over and over, and prints "gravando"
//       after the first write; it runs until it is killed.

namespace {

const QString kEscritor = QStringLiteral("--escritor");
const QString kLeitor = QStringLiteral("--leitor");
const QString kTrava = QStringLiteral("--trava");
const QString kSemParar = QStringLiteral("--sem-parar");
constexpr int kValorLongo = 1500;

void esperaArquivo(const QString &caminho)
{
    QDeadlineTimer prazo(30000);
    while (!QFile::exists(caminho) && !prazo.hasExpired())
        QThread::msleep(1);
}

int escritor(const QStringList &args)
{
    ArquivoConfiguracao arquivo(args.at(2));
    const QString nome = args.at(3);
    const int vezes = args.at(4).toInt();
    esperaArquivo(args.at(5));
    try {
        for (int i = 0; i < vezes; ++i) {
            const QString chave = nome + u'-' + QString::number(i);
            const QString valor = u'v' + QString::number(i);
            arquivo.gravaTexto(QStringLiteral("Estacao-") + nome, chave, valor);
            arquivo.gravaTexto(QStringLiteral("Comum"), chave, valor);
            if (arquivo.leTexto(QStringLiteral("Base"), QStringLiteral("fixo"), {}) != u"sim") {
                qWarning("%s: the key Base/fixo was lost after write %d", qPrintable(nome), i);
                return 3;
            }
        }
    } catch (const Erro &e) {
        qWarning("%s: %s", qPrintable(nome), e.what());
        return 2;
    }
    return 0;
}

int leitor(const QStringList &args)
{
    const ArquivoConfiguracao arquivo(args.at(2));
    esperaArquivo(args.at(3));
    do {
        if (arquivo.leTexto(QStringLiteral("Base"), QStringLiteral("fixo"), {}) != u"sim") {
            qWarning("reader: a read did not find the key Base/fixo");
            return 3;
        }
    } while (!QFile::exists(args.at(4)));
    return 0;
}

int seguraTrava(const QStringList &args)
{
    QLockFile trava(ArquivoConfiguracao(args.at(2)).caminhoDaTrava());
    if (!trava.tryLock(10000))
        return 2;
    QTextStream(stdout) << "travado" << Qt::endl;
    QThread::sleep(600);
    return 0;
}

int gravaSemParar(const QStringList &args)
{
    ArquivoConfiguracao arquivo(args.at(2));
    const QString nome = args.at(3);
    const QString secao = QStringLiteral("TelaConfigBdeVodido-") + nome;
    for (int i = 0; i < 1000000; ++i) {
        try {
            arquivo.gravaTexto(secao, QStringLiteral("DiretorioPadrao"),
                               QStringLiteral("/DADOS/%1/%2/").arg(nome).arg(i) +
                                   QString(kValorLongo, u'x'));
        } catch (const Erro &e) {
            qWarning("%s: %s", qPrintable(nome), e.what());
            return 2;
        }
        if (i == 0)
            QTextStream(stdout) << "gravando" << Qt::endl;
    }
    return 0;
}

QByteArray leBytes(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return arquivo.readAll();
}

void gravaBytes(const QString &caminho, const QByteArray &bytes)
{
    QFile arquivo(caminho);
    QVERIFY(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(arquivo.write(bytes), bytes.size());
}

// The file's mode bits, without the "User" flags that tell what this process may do.
QFile::Permissions modo(const QString &caminho)
{
    return QFile::permissions(caminho) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

QProcess *iniciaFilho(QObject *dono, const QStringList &args)
{
    auto *processo = new QProcess(dono);
    processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo->start(QCoreApplication::applicationFilePath(), args);
    return processo;
}

// Two computers' sections, a section under two spellings, and the shapes a hand-edited file
// takes: blanks around "=", a key with an empty value, a comment, a line before any section.
const QByteArray kVariasSecoes = "; ponto.dat\n"
                                 "solto=fora de seção\n"
                                 "[TelaConfigBdeVodido-PC1]\n"
                                 "DiretorioPadrao=/DADOS/PC1\n"
                                 "DiretorioUser=\n"
                                 "\n"
                                 "[TelaConfigBdeVodido-PC2]\n"
                                 "DiretorioPadrao = /DADOS/PC2  \n"
                                 ";DiretorioUser=/comentado\n"
                                 "DiretorioUser=/USER/PC2\n"
                                 "[Duplicada]\n"
                                 "k=primeira\n"
                                 "[DUPLICADA]\n"
                                 "k=segunda\n"
                                 "nova=só na segunda\n";

} // namespace

class TstConfiguracao : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void caminhoDaEstacao_data();
    void caminhoDaEstacao();
    void leTexto_data();
    void leTexto();
    void arquivoAusenteNasceNaPrimeiraGravacao();
    void bomECrlf();
    void arquivoEmWindows1252();
    void gravaPreservaDemais_data();
    void gravaPreservaDemais();
    void corteEm2047();
    void segundoObjetoVeGravacao();
    void falhaDeGravacao_data();
    void falhaDeGravacao();
    void travaDeOutroProcesso();
    void escritoresSimultaneos();
    void quedaNoMeioDaGravacao();
    void travaVaziaDeEscritorMorto();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_arquivo;
};

void TstConfiguracao::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_arquivo = m_dir->filePath(QStringLiteral("ponto.dat"));
}

void TstConfiguracao::caminhoDaEstacao_data()
{
    QTest::addColumn<QString>("programa");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("sem extensão") << "/opt/ponto/ponto"
                                  << "/opt/ponto/ponto.dat";
    QTest::newRow("com extensão") << "/opt/ponto/Ponto.exe"
                                  << "/opt/ponto/Ponto.dat";
    QTest::newRow("ponto na pasta") << "/opt/ponto-4.0.1/ponto"
                                    << "/opt/ponto-4.0.1/ponto.dat";
    QTest::newRow("só a última extensão") << "/opt/ponto.bin.old"
                                          << "/opt/ponto.bin.dat";
    QTest::newRow("arquivo oculto") << "/opt/.ponto"
                                    << "/opt/.ponto.dat";
}

void TstConfiguracao::caminhoDaEstacao()
{
    QFETCH(QString, programa);
    QFETCH(QString, esperado);
    QCOMPARE(ArquivoConfiguracao::caminhoDaEstacao(programa), esperado);
}

void TstConfiguracao::leTexto_data()
{
    QTest::addColumn<QString>("secao");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("esperado");
    const QString pc1 = QStringLiteral("TelaConfigBdeVodido-PC1");
    const QString pc2 = QStringLiteral("TelaConfigBdeVodido-PC2");
    QTest::newRow("chave ausente") << pc1 << "Controle"
                                   << "padrão";
    QTest::newRow("seção ausente") << "TelaConfigBdeVodido-PC3"
                                   << "DiretorioPadrao"
                                   << "padrão";
    QTest::newRow("valor vazio não é ausente") << pc1 << "DiretorioUser"
                                               << "";
    QTest::newRow("computador 1") << pc1 << "DiretorioPadrao"
                                  << "/DADOS/PC1";
    QTest::newRow("computador 2, brancos em volta") << pc2 << "DiretorioPadrao"
                                                    << "/DADOS/PC2";
    QTest::newRow("comentário não é chave") << pc2 << "DiretorioUser"
                                            << "/USER/PC2";
    QTest::newRow("seção em outra caixa") << "TelaConfigBdevodido-PC1"
                                          << "DiretorioPadrao"
                                          << "/DADOS/PC1";
    QTest::newRow("chave em outra caixa") << pc2 << "DIRETORIOuser"
                                          << "/USER/PC2";
    QTest::newRow("nome com brancos em volta") << " " + pc1 + " "
                                               << " DiretorioPadrao "
                                               << "/DADOS/PC1";
    QTest::newRow("linha antes das seções") << ""
                                            << "solto"
                                            << "padrão";
    QTest::newRow("seção repetida: vale a primeira") << "duplicada"
                                                     << "k"
                                                     << "primeira";
    QTest::newRow("seção repetida: a segunda não conta") << "Duplicada"
                                                         << "nova"
                                                         << "padrão";
}

void TstConfiguracao::leTexto()
{
    QFETCH(QString, secao);
    QFETCH(QString, chave);
    QFETCH(QString, esperado);
    gravaBytes(m_arquivo, kVariasSecoes);
    QCOMPARE(ArquivoConfiguracao(m_arquivo).leTexto(secao, chave, QStringLiteral("padrão")),
             esperado);
}

void TstConfiguracao::arquivoAusenteNasceNaPrimeiraGravacao()
{
    ArquivoConfiguracao arquivo(m_arquivo);
    QCOMPARE(arquivo.leTexto(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("padrão")),
             QStringLiteral("padrão"));
    QVERIFY(!QFile::exists(m_arquivo));

    arquivo.gravaTexto(QStringLiteral("CronimarVodido"), QStringLiteral("Controle"),
                       QStringLiteral("0A1B"));
    QCOMPARE(leBytes(m_arquivo), QByteArray("[CronimarVodido]\nControle=0A1B\n"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("ponto.dat")});
}

void TstConfiguracao::bomECrlf()
{
    gravaBytes(m_arquivo, "\xEF\xBB\xBF[S]\r\nk=v\r\noutra=x");
    ArquivoConfiguracao arquivo(m_arquivo);
    QCOMPARE(arquivo.leTexto(QStringLiteral("s"), QStringLiteral("K"), {}), QStringLiteral("v"));
    QCOMPARE(arquivo.leTexto(QStringLiteral("S"), QStringLiteral("outra"), {}),
             QStringLiteral("x"));

    // The mark and the line endings stay; new lines take the file's ending.
    arquivo.gravaTexto(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("w"));
    arquivo.gravaTexto(QStringLiteral("S"), QStringLiteral("nova"), QStringLiteral("n"));
    QCOMPARE(leBytes(m_arquivo), QByteArray("\xEF\xBB\xBF[S]\r\nk=w\r\noutra=x\r\nnova=n\r\n"));
}

void TstConfiguracao::arquivoEmWindows1252()
{
    // A file written by an older station in its single-byte code page is not valid UTF-8.
    gravaBytes(m_arquivo, "; configura\xE7\xE3o\n[S]\nk=S\xC3O PAULO\n");
    ArquivoConfiguracao arquivo(m_arquivo);
    QCOMPARE(arquivo.leTexto(QStringLiteral("S"), QStringLiteral("k"), {}),
             QStringLiteral("SÃO PAULO"));

    // The first write keeps the old lines' text and stores the file as UTF-8.
    arquivo.gravaTexto(QStringLiteral("S"), QStringLiteral("outra"), QStringLiteral("ç"));
    QCOMPARE(QString::fromUtf8(leBytes(m_arquivo)),
             QStringLiteral("; configuração\n[S]\nk=SÃO PAULO\noutra=ç\n"));
}

void TstConfiguracao::gravaPreservaDemais_data()
{
    QTest::addColumn<QString>("secao");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QByteArray>("esperado");

    QTest::newRow("chave existente mantém grafia e lugar")
        << "telaconfigbdevodido-pc2"
        << "diretoriopadrao"
        << "/NOVO"
        << QByteArray(kVariasSecoes)
               .replace("DiretorioPadrao = /DADOS/PC2  ", "DiretorioPadrao = /NOVO");
    QTest::newRow("chave nova no fim da sua seção")
        << "TelaConfigBdeVodido-PC1"
        << "Controle"
        << "9F"
        << QByteArray(kVariasSecoes).replace("DiretorioUser=\n", "DiretorioUser=\nControle=9F\n");
    QTest::newRow("chave nova na primeira das seções repetidas")
        << "duplicada"
        << "nova"
        << "1" << QByteArray(kVariasSecoes).replace("k=primeira\n", "k=primeira\nnova=1\n");
    QTest::newRow("seção nova no fim do arquivo")
        << "TelaConfigBdeVodido-PC3"
        << "DiretorioPadrao"
        << "/DADOS/PC3"
        << kVariasSecoes + "\n[TelaConfigBdeVodido-PC3]\nDiretorioPadrao=/DADOS/PC3\n";
    QTest::newRow("valor igual não muda nada") << "TelaConfigBdeVodido-PC1"
                                               << "DiretorioPadrao"
                                               << "/DADOS/PC1" << kVariasSecoes;
    // Blanks around a value are not stored, so they do not pile up at each rewrite.
    QTest::newRow("brancos em volta do valor ficam de fora")
        << "TelaConfigBdeVodido-PC2"
        << "DiretorioPadrao"
        << " \t/NOVO \v"
        << QByteArray(kVariasSecoes)
               .replace("DiretorioPadrao = /DADOS/PC2  ", "DiretorioPadrao = /NOVO");
    QTest::newRow("só brancos, chave nova")
        << "TelaConfigBdeVodido-PC1"
        << "Controle"
        << "\v"
        << QByteArray(kVariasSecoes).replace("DiretorioUser=\n", "DiretorioUser=\nControle=\n");
}

void TstConfiguracao::gravaPreservaDemais()
{
    QFETCH(QString, secao);
    QFETCH(QString, chave);
    QFETCH(QString, valor);
    QFETCH(QByteArray, esperado);
    gravaBytes(m_arquivo, kVariasSecoes);
    ArquivoConfiguracao(m_arquivo).gravaTexto(secao, chave, valor);
    QCOMPARE(QString::fromUtf8(leBytes(m_arquivo)), QString::fromUtf8(esperado));
    QCOMPARE(ArquivoConfiguracao(m_arquivo).leTexto(secao, chave, {}), valor.trimmed());
    // Storing the same value again changes nothing.
    ArquivoConfiguracao(m_arquivo).gravaTexto(secao, chave, valor);
    QCOMPARE(QString::fromUtf8(leBytes(m_arquivo)), QString::fromUtf8(esperado));
}

void TstConfiguracao::corteEm2047()
{
    ArquivoConfiguracao arquivo(m_arquivo);
    const QString longo = QString(2047, u'a') + QStringLiteral("bcd");
    arquivo.gravaTexto(QStringLiteral("S"), QStringLiteral("longo"), longo);
    arquivo.gravaTexto(QStringLiteral("S"), QStringLiteral("justo"), longo.left(2047));

    // The file keeps the whole value; only the read is cut.
    QVERIFY(leBytes(m_arquivo).contains(longo.toUtf8()));
    QCOMPARE(arquivo.leTexto(QStringLiteral("S"), QStringLiteral("longo"), {}), longo.left(2047));
    QCOMPARE(arquivo.leTexto(QStringLiteral("S"), QStringLiteral("justo"), {}), longo.left(2047));
}

void TstConfiguracao::segundoObjetoVeGravacao()
{
    // Start-up keeps one object for the whole run while another comes and goes.
    ArquivoConfiguracao inicio(m_arquivo);
    const QString secao = ArquivoConfiguracao::secaoDaEstacao();
    QCOMPARE(inicio.leTexto(secao, QStringLiteral("DiretorioPadrao"), QStringLiteral("?")),
             QStringLiteral("?"));
    inicio.gravaTexto(QStringLiteral("CronimarVodido"), QStringLiteral("Controle"),
                      QStringLiteral("AA"));
    {
        ArquivoConfiguracao banco(m_arquivo);
        banco.gravaTexto(secao, QStringLiteral("DiretorioPadrao"), QStringLiteral("/DADOS"));
        QCOMPARE(banco.leTexto(QStringLiteral("cronimarvodido"), QStringLiteral("controle"), {}),
                 QStringLiteral("AA"));
    }
    QCOMPARE(inicio.leTexto(secao, QStringLiteral("DiretorioPadrao"), {}),
             QStringLiteral("/DADOS"));
    inicio.gravaTexto(QStringLiteral("CronimarVodido"), QStringLiteral("Controle"),
                      QStringLiteral("BB"));
    QCOMPARE(ArquivoConfiguracao(m_arquivo).leTexto(secao, QStringLiteral("DiretorioPadrao"), {}),
             QStringLiteral("/DADOS"));
}

enum class Falha
{
    ArquivoSomenteLeitura,
    PastaSomenteLeitura,
    PastaInexistente,
    TravaOcupada,
    Quebra
};

void TstConfiguracao::falhaDeGravacao_data()
{
    QTest::addColumn<Falha>("falha");
    QTest::newRow("arquivo somente leitura") << Falha::ArquivoSomenteLeitura;
    QTest::newRow("pasta somente leitura") << Falha::PastaSomenteLeitura;
    QTest::newRow("pasta inexistente") << Falha::PastaInexistente;
    QTest::newRow("trava ocupada") << Falha::TravaOcupada;
    QTest::newRow("valor com quebra de linha") << Falha::Quebra;
}

void TstConfiguracao::falhaDeGravacao()
{
    QFETCH(Falha, falha);
    if (falha == Falha::PastaSomenteLeitura && geteuid() == 0)
        QSKIP("the superuser writes into any folder");

    // The object is opened on a relative path: the message must still name the full path.
    const QString anterior = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    auto volta = qScopeGuard([&] { QDir::setCurrent(anterior); });
    const QString pasta =
        falha == Falha::PastaInexistente ? QStringLiteral("falta") : QStringLiteral("estacao");
    const QString relativo = pasta + QStringLiteral("/ponto.dat");
    const QString completo = QDir::toNativeSeparators(QDir::currentPath() + u'/' + relativo);

    const QByteArray original = "; não mexer\n[S]\nk=antigo\n";
    QFile::Permissions permissoes;
    if (falha != Falha::PastaInexistente) {
        QVERIFY(QDir().mkdir(pasta));
        gravaBytes(relativo, original);
        permissoes = modo(relativo);
    }
    auto liberaPasta = qScopeGuard([&] {
        QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    ArquivoConfiguracao arquivo(relativo);
    QLockFile outroEscritor(arquivo.caminhoDaTrava());
    QString valor = QStringLiteral("novo");
    switch (falha) {
    case Falha::ArquivoSomenteLeitura:
        QVERIFY(QFile::setPermissions(relativo,
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        permissoes = modo(relativo);
        break;
    case Falha::PastaSomenteLeitura:
        QVERIFY(QFile::setPermissions(pasta, QFile::ReadOwner | QFile::ExeOwner));
        break;
    case Falha::PastaInexistente:
        break;
    case Falha::TravaOcupada:
        QVERIFY(outroEscritor.tryLock());
        arquivo.defineEsperaTrava(300);
        break;
    case Falha::Quebra:
        valor = QStringLiteral("novo\n[S2]\nx=1");
        break;
    }

    QCOMPARE(falhaDe([&] { arquivo.gravaTexto(QStringLiteral("S"), QStringLiteral("k"), valor); }),
             QStringLiteral("Unable to write to ") + completo);
    if (falha != Falha::Quebra) {
        // A new section is refused the same way.
        QCOMPARE(falhaDe([&] {
                     arquivo.gravaTexto(QStringLiteral("Nova"), QStringLiteral("k"),
                                        QStringLiteral("x"));
                 }),
                 QStringLiteral("Unable to write to ") + completo);
    }

    if (falha == Falha::PastaInexistente) {
        QVERIFY(!QDir(pasta).exists());
        return;
    }
    QCOMPARE(leBytes(relativo), original);
    QCOMPARE(modo(relativo), permissoes);
    QCOMPARE(arquivo.leTexto(QStringLiteral("S"), QStringLiteral("k"), {}),
             QStringLiteral("antigo"));
}

void TstConfiguracao::travaDeOutroProcesso()
{
    ArquivoConfiguracao arquivo(m_arquivo);
    arquivo.defineEsperaTrava(300);
    QProcess *filho = iniciaFilho(this, {kTrava, m_arquivo});
    QVERIFY(filho->waitForReadyRead(10000));
    QCOMPARE(filho->readAll().trimmed(), QByteArray("travado"));

    // While the other writer lives, its lock holds.
    QCOMPARE(falhaDe([&] {
                 arquivo.gravaTexto(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1"));
             }),
             QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(m_arquivo));

    // A writer that died holding the lock does not block the others.
    filho->kill();
    QVERIFY(filho->waitForFinished(10000));
    QVERIFY(QFile::exists(arquivo.caminhoDaTrava()));
    arquivo.gravaTexto(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2"));
    QCOMPARE(arquivo.leTexto(QStringLiteral("S"), QStringLiteral("k"), {}), QStringLiteral("2"));
    QVERIFY(!QFile::exists(arquivo.caminhoDaTrava()));
}

void TstConfiguracao::escritoresSimultaneos()
{
    constexpr int kProcessos = 4;
    constexpr int kVezes = 40;
    const QByteArray inicial = "; compartilhado\n[Base]\nfixo=sim\n";
    gravaBytes(m_arquivo, inicial);
    const QString sinal = m_dir->filePath(QStringLiteral("comecem"));
    const QString fim = m_dir->filePath(QStringLiteral("terminem"));

    // A reader runs beside the writers: it must never find the file torn or missing.
    QProcess *leitor = iniciaFilho(this, {kLeitor, m_arquivo, sinal, fim});
    QVERIFY(leitor->waitForStarted(10000));
    QList<QProcess *> filhos;
    for (int p = 0; p < kProcessos; ++p) {
        filhos.append(iniciaFilho(this, {kEscritor, m_arquivo, QStringLiteral("PC%1").arg(p),
                                         QString::number(kVezes), sinal}));
        QVERIFY(filhos.last()->waitForStarted(10000));
    }
    gravaBytes(sinal, {});
    for (QProcess *filho : filhos) {
        QVERIFY(filho->waitForFinished(120000));
        QCOMPARE(filho->exitStatus(), QProcess::NormalExit);
        QCOMPARE(filho->exitCode(), 0);
    }
    gravaBytes(fim, {});
    QVERIFY(leitor->waitForFinished(30000));
    QCOMPARE(leitor->exitStatus(), QProcess::NormalExit);
    QCOMPARE(leitor->exitCode(), 0);

    ArquivoConfiguracao arquivo(m_arquivo);
    for (int p = 0; p < kProcessos; ++p) {
        const QString nome = QStringLiteral("PC%1").arg(p);
        for (int i = 0; i < kVezes; ++i) {
            const QString chave = nome + u'-' + QString::number(i);
            const QString esperado = u'v' + QString::number(i);
            QCOMPARE(arquivo.leTexto(QStringLiteral("Estacao-") + nome, chave, {}), esperado);
            QCOMPARE(arquivo.leTexto(QStringLiteral("Comum"), chave, {}), esperado);
        }
    }
    QVERIFY(leBytes(m_arquivo).startsWith(inicial));
    // No lock or temporary file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("comecem"), QStringLiteral("ponto.dat"),
                          QStringLiteral("terminem")}));
}

// A station killed at any moment of a write leaves a file that reads whole: the other
// computers' sections as they were, its own section with one whole value it wrote, and no
// lock that keeps the next writer out.
void TstConfiguracao::quedaNoMeioDaGravacao()
{
    gravaBytes(m_arquivo, kVariasSecoes);
    const QString secao = QStringLiteral("TelaConfigBdeVodido-PC3");
    const QRegularExpression inteiro(QStringLiteral("^/DADOS/PC3/\\d+/x{%1}$").arg(kValorLongo));
    QByteArray demais = kVariasSecoes + "\n"; // the blank line before the new section
    int mortasComTrava = 0;
    for (int rodada = 0; rodada < 20; ++rodada) {
        QProcess *filho = iniciaFilho(this, {kSemParar, m_arquivo, QStringLiteral("PC3")});
        QVERIFY(filho->waitForReadyRead(10000));
        QThread::msleep(QRandomGenerator::global()->bounded(1, 20));
        filho->kill();
        QVERIFY(filho->waitForFinished(10000));
        delete filho;
        if (QFile::exists(ArquivoConfiguracao(m_arquivo).caminhoDaTrava()))
            ++mortasComTrava;

        const QByteArray bytes = leBytes(m_arquivo);
        const qsizetype inicio = bytes.indexOf("\n[" + secao.toUtf8() + "]\n");
        QVERIFY(inicio > 0);
        QCOMPARE(bytes.left(inicio + 1), demais);
        ArquivoConfiguracao arquivo(m_arquivo);
        QCOMPARE(arquivo.leTexto(QStringLiteral("TelaConfigBdeVodido-PC1"),
                                 QStringLiteral("DiretorioPadrao"), {}),
                 QStringLiteral("/DADOS/PC1"));
        QCOMPARE(arquivo.leTexto(QStringLiteral("TelaConfigBdeVodido-PC2"),
                                 QStringLiteral("DiretorioUser"), {}),
                 QStringLiteral("/USER/PC2"));
        const QString proprio = arquivo.leTexto(secao, QStringLiteral("DiretorioPadrao"), {});
        QVERIFY2(inteiro.match(proprio).hasMatch(), qPrintable(proprio.left(40)));

        // Another computer writes within its usual wait, past the dead writer's lock, also
        // one the writer was killed before it could fill.
        arquivo.defineEsperaTrava(2000);
        arquivo.gravaTexto(QStringLiteral("TelaConfigBdeVodido-PC1"), QStringLiteral("Controle"),
                           QString::number(rodada));
        const QByteArray depois = leBytes(m_arquivo);
        demais = depois.left(depois.indexOf("\n[" + secao.toUtf8() + "]\n") + 1);
    }
    // A write killed before its rename leaves its temporary file; nothing reads it.
    const qsizetype restos =
        QDir(m_dir->path()).entryList({QStringLiteral("ponto.dat.*")}, QDir::Files).size();
    qInfo("%d of 20 writers were killed holding the lock; %d temporary files left", mortasComTrava,
          int(restos));
}

// A writer killed between creating the lock file and writing its owner into it leaves an
// empty lock: the next writer takes over after a short wait, well within its usual one.
void TstConfiguracao::travaVaziaDeEscritorMorto()
{
    ArquivoConfiguracao arquivo(m_arquivo);
    gravaBytes(arquivo.caminhoDaTrava(), {});
    arquivo.gravaTexto(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    QCOMPARE(arquivo.leTexto(QStringLiteral("S"), QStringLiteral("k"), {}), QStringLiteral("v"));
    QVERIFY(!QFile::exists(arquivo.caminhoDaTrava()));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args.at(1) == kEscritor)
        return escritor(args);
    if (args.size() == 5 && args.at(1) == kLeitor)
        return leitor(args);
    if (args.size() == 3 && args.at(1) == kTrava)
        return seguraTrava(args);
    if (args.size() == 4 && args.at(1) == kSemParar)
        return gravaSemParar(args);
    TstConfiguracao teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_configuracao.moc"
