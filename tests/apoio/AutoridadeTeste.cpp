/*
 * Builds a throwaway certificate authority by writing an `openssl ca` configuration, an empty
 * index and a serial file into the temporary folder, then running openssl in that folder for each
 * step. The constructor makes the root key and certificate. emite chains three openssl runs (key
 * and request, signing by the authority, PKCS#12 export) and then reads back the .p12 bytes. Each
 * of those runs goes through executa, which records the first failure in m_erro and refuses to run
 * once one is recorded. The verifications call roda directly, so they still run after a failure
 * and leave m_erro untouched.
 */
#include "tests/apoio/AutoridadeTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// The authority's configuration for `openssl ca`: any subject, the dates from the command
// line, and the extensions of a signing certificate.
const char kConfiguracao[] = R"([ ca ]
default_ca = ac

[ ac ]
dir = .
database = index.txt
new_certs_dir = emitidos
serial = serial
default_md = sha256
policy = livre
unique_subject = no
copy_extensions = none
x509_extensions = a1

[ livre ]
commonName = supplied

[ a1 ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
)";

// openssl ca takes -startdate and -enddate as UTC text ending in Z, so the moment is converted to
// UTC first; for example 14:05:09 on 3 March 2025 at UTC-3 becomes 20250303170509Z.
QString dataOpenssl(const QDateTime &momento)
{
    return momento.toUTC().toString(QStringLiteral("yyyyMMddhhmmss")) + QLatin1Char('Z');
}

// The outcome of one program run: ok only for a normal exit with code 0, with either the merged
// output or the reason it did not run.
struct Execucao
{
    bool ok = false;
    QString texto;
};

// Runs a program to completion in `pasta`, waiting up to 60 seconds; stdout and stderr are merged
// so the text keeps the tool's messages in the order printed.
Execucao roda(const QString &programa, const QStringList &argumentos, const QString &pasta,
              const QString &senha = {})
{
    QProcess processo;
    processo.setWorkingDirectory(pasta);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    // The password goes through the environment, never on a command line.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // SENHA_A1 is always set, empty when no password is given; the pkcs12 export reads it through
    // env:SENHA_A1.
    ambiente.insert(QStringLiteral("SENHA_A1"), senha);
    processo.setProcessEnvironment(ambiente);
    processo.start(programa, argumentos);
    // A timeout and a program that cannot start both give ok false, with Qt's error text in place
    // of the output.
    if (!processo.waitForFinished(60000))
        return {false, QStringLiteral("%1 não rodou: %2").arg(programa, processo.errorString())};
    return {processo.exitStatus() == QProcess::NormalExit && processo.exitCode() == 0,
            QString::fromUtf8(processo.readAll())};
}

} // namespace

// The layout matches kConfiguracao: its dir of "." depends on openssl running with the temporary
// folder as working directory, and emitidos receives a copy of each issued certificate.
AutoridadeTeste::AutoridadeTeste()
{
    const QDir dir(pasta());
    dir.mkdir(QStringLiteral("emitidos"));
    QFile configuracao(dir.filePath(QStringLiteral("ac.cnf")));
    QFile indice(dir.filePath(QStringLiteral("index.txt")));
    QFile serie(dir.filePath(QStringLiteral("serial")));
    // m_pasta is checked in the same condition as the writes; index.txt is left empty as a new
    // openssl ca database, and serial starts at hexadecimal 1000, so the first certificate issued
    // gets serial 0x1000.
    if (!m_pasta.isValid() || !configuracao.open(QIODevice::WriteOnly) ||
        configuracao.write(kConfiguracao) < 0 || !indice.open(QIODevice::WriteOnly) ||
        !serie.open(QIODevice::WriteOnly) || serie.write("1000\n") < 0) {
        m_erro = QStringLiteral("A pasta da autoridade de teste não pôde ser preparada");
        return;
    }
    configuracao.close();
    indice.close();
    serie.close();
    // The root is self-signed with CA:TRUE and certificate-signing usage, valid 36500 days from
    // now; a failure here leaves m_erro set, so every later executa returns false at once.
    executa({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-utf8"),
             QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
             QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("36500"),
             QStringLiteral("-subj"), QStringLiteral("/O=Testes/CN=AC DE TESTE DO PONTO"),
             QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
             QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

QString AutoridadeTeste::certificadoCa() const
{
    return QDir(pasta()).filePath(QStringLiteral("ca.pem"));
}

// Each openssl run of the authority goes through here; the first failure's command line and output
// stay in m_erro, and later calls then do nothing.
bool AutoridadeTeste::executa(const QStringList &argumentos, const QString &senha)
{
    if (!valida())
        return false;
    const Execucao e = roda(QStringLiteral("openssl"), argumentos, pasta(), senha);
    if (!e.ok)
        m_erro = QStringLiteral("openssl %1: %2").arg(argumentos.join(QLatin1Char(' ')), e.texto);
    return e.ok;
}

AutoridadeTeste::A1 AutoridadeTeste::emite(const Pedido &pedido)
{
    // The counter gives each issue its own file names (a1-1, a1-2, ...), so several certificates
    // from one authority never overwrite each other's key or .p12.
    const QString nome = QStringLiteral("a1-%1").arg(++m_emitidos);
    const QString chave = nome + QStringLiteral(".key");
    const QString pedidoCsr = nome + QStringLiteral(".csr");
    const QString certificado = nome + QStringLiteral(".pem");
    const QString p12 = nome + QStringLiteral(".p12");
    QStringList exporta{QStringLiteral("pkcs12"),    QStringLiteral("-export"),
                        QStringLiteral("-in"),       certificado,
                        QStringLiteral("-certfile"), QStringLiteral("ca.pem"),
                        QStringLiteral("-name"),     pedido.titular,
                        QStringLiteral("-out"),      p12,
                        QStringLiteral("-passout"),  QStringLiteral("env:SENHA_A1")};
    // With semChave the export carries only the certificates, and the key file made by the request
    // is left out of it.
    if (pedido.semChave)
        exporta << QStringLiteral("-nokeys");
    else
        exporta << QStringLiteral("-inkey") << chave;
    if (pedido.legado)
        exporta << QStringLiteral("-legacy");
    // The && chain stops at the first failing step; because copy_extensions is none in the
    // configuration, only the a1 extensions reach the certificate, whatever the request holds.
    const bool ok =
        executa({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-utf8"),
                 QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), chave, QStringLiteral("-out"), pedidoCsr,
                 QStringLiteral("-subj"),
                 QStringLiteral("/C=BR/O=ICP-Brasil/CN=") + pedido.titular}) &&
        executa({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-utf8"),
                 QStringLiteral("-notext"), QStringLiteral("-config"), QStringLiteral("ac.cnf"),
                 QStringLiteral("-cert"), QStringLiteral("ca.pem"), QStringLiteral("-keyfile"),
                 QStringLiteral("ca.key"), QStringLiteral("-in"), pedidoCsr, QStringLiteral("-out"),
                 certificado, QStringLiteral("-startdate"), dataOpenssl(pedido.de),
                 QStringLiteral("-enddate"), dataOpenssl(pedido.ate)}) &&
        executa(exporta, pedido.senha);
    // The result always names the file and carries the password and holder, but p12 stays empty
    // unless all three steps succeeded and the file could be read.
    A1 a1{QDir(pasta()).filePath(p12), {}, pedido.senha, pedido.titular};
    QFile arquivo(a1.arquivo);
    if (ok && arquivo.open(QIODevice::ReadOnly))
        a1.p12 = arquivo.readAll();
    return a1;
}

AutoridadeTeste::A1 AutoridadeTeste::valido(const QString &senha)
{
    Pedido pedido;
    pedido.senha = senha;
    return emite(pedido);
}

AutoridadeTeste::A1 AutoridadeTeste::vencido(const QString &senha)
{
    Pedido pedido;
    pedido.senha = senha;
    // The validity runs from two years ago to thirty days ago, so the certificate was once valid
    // and is now expired.
    pedido.de = QDateTime::currentDateTimeUtc().addYears(-2);
    pedido.ate = QDateTime::currentDateTimeUtc().addDays(-30);
    return emite(pedido);
}

AutoridadeTeste::Verificacao AutoridadeTeste::verificaP7s(const QString &arquivo,
                                                          const QString &p7s) const
{
    // Paths are made absolute from the current directory because openssl runs in the authority's
    // folder; -purpose any skips the purpose check so a signing-only certificate verifies.
    const Execucao e =
        roda(QStringLiteral("openssl"),
             {QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-binary"),
              QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"),
              QDir::current().absoluteFilePath(p7s), QStringLiteral("-content"),
              QDir::current().absoluteFilePath(arquivo), QStringLiteral("-CAfile"), certificadoCa(),
              QStringLiteral("-purpose"), QStringLiteral("any"), QStringLiteral("-out"),
              QStringLiteral("/dev/null")},
             pasta());
    // openssl must both exit with code 0 and print its success line for the signature to count.
    return {e.ok && e.texto.contains(QLatin1String("Verification successful")), e.texto};
}

AutoridadeTeste::Verificacao AutoridadeTeste::verificaPdf(const QString &pdf)
{
    // pdfsig runs in the current directory; its text must show exactly one valid signature and no
    // second signature entry.
    const Execucao e = roda(QStringLiteral("pdfsig"), {QDir::current().absoluteFilePath(pdf)},
                            QDir::currentPath());
    return {e.ok && e.texto.count(QLatin1String("Signature is Valid.")) == 1 &&
                !e.texto.contains(QLatin1String("Signature #2")),
            e.texto};
}
