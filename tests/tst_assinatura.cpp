/*
 * Tests the signing chain: Cofre's authenticated encryption of secrets under a 32-byte key,
 * opening PKCS#12 A1 certificates and checking their validity, detached CAdES signatures checked
 * with the openssl command line, and PDF signatures checked through AutoridadeTeste::verificaPdf.
 * initTestCase builds one AutoridadeTeste and its valid A1 before any case runs, and most cases
 * open that same certificate from m_a1. cleanupTestCase deletes the authority. falhaDe turns
 * failures into message text, empty when nothing failed, so each refusal is checked by a prefix or
 * substring of its message. Files written for the external verifiers go into m_pasta, which
 * QTemporaryDir removes when the test object is destroyed.
 */
#include "assinatura/Assinatura.h"
#include "assinatura/CertificadoA1.h"
#include "assinatura/Cofre.h"
#include "tests/apoio/AutoridadeTeste.h"
#include "tests/apoio/Falha.h"

#include <openssl/pkcs12.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Returns an empty array when the file can't be opened, instead of failing the test.
QByteArray le(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE here return from this helper only; QtTest still records the failure, but
// the calling case goes on after it.
void grava(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(conteudo), conteudo.size());
}

// A one-page PDF written by Qt, as the receipts are.
QByteArray pdfDeUmaPagina()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in this inner block so that their destruction ends the page
        // and finishes the PDF in the buffer before the buffer is read below.
        QPdfWriter escritor(&buffer);
        escritor.setTitle(QStringLiteral("Comprovante"));
        QPainter pintor(&escritor);
        pintor.drawText(QPointF(100, 100), QStringLiteral("Comprovante de Registro de Ponto"));
    }
    return buffer.data();
}

} // namespace

class TstAssinatura : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and deleted in cleanupTestCase.
    AutoridadeTeste *m_ac = nullptr;
    // Issued once and opened again by each case that needs a working certificate.
    AutoridadeTeste::A1 m_a1;
    QTemporaryDir m_pasta;

private Q_SLOTS:
    void initTestCase()
    {
        m_ac = new AutoridadeTeste;
        // A failure in initTestCase makes QtTest skip every case, since none can run without the
        // authority.
        QVERIFY2(m_ac->valida(), qPrintable(m_ac->erro()));
        m_a1 = m_ac->valido();
        QVERIFY2(!m_a1.p12.isEmpty(), qPrintable(m_ac->erro()));
    }
    void cleanupTestCase() { delete m_ac; }

    void cofre()
    {
        // Cofre takes a 32-byte key; the 16-byte key at the end of this case must be refused.
        const QByteArray chave(32, 'k');
        const QByteArray cifrado = Cofre::cifra("senha secreta", chave);
        QVERIFY(!cifrado.contains("senha secreta"));
        QCOMPARE(Cofre::decifra(cifrado, chave), QByteArray("senha secreta"));
        // A random nonce: the same text never gives the same bytes.
        QVERIFY(Cofre::cifra("senha secreta", chave) != cifrado);
        // An empty text makes the round trip and comes back empty rather than failing.
        QCOMPARE(Cofre::decifra(Cofre::cifra({}, chave), chave), QByteArray());

        const QString naoConfere = QStringLiteral("O texto cifrado não confere");
        // A wrong key of the right length gets the same message as damaged bytes.
        QVERIFY(
            falhaDe([&] { Cofre::decifra(cifrado, QByteArray(32, 'x')); }).startsWith(naoConfere));
        // Flips the lowest bit of the first byte, of byte 5 and of the last byte; each damaged
        // copy must be refused, and the index goes into the failure text to show which one passed.
        for (qsizetype i : {qsizetype(0), qsizetype(5), cifrado.size() - 1}) {
            QByteArray danificado = cifrado;
            danificado[i] = char(danificado[i] ^ 1);
            QVERIFY2(falhaDe([&] { Cofre::decifra(danificado, chave); }).startsWith(naoConfere),
                     qPrintable(QString::number(i)));
        }
        // A ciphertext cut to 20 bytes gets the same message rather than a crash.
        QVERIFY(falhaDe([&] { Cofre::decifra(cifrado.left(20), chave); }).startsWith(naoConfere));
        // Only that some failure occurs is checked; the message for a bad key length is not
        // pinned.
        QVERIFY(!falhaDe([&] { Cofre::cifra("x", QByteArray(16, 'k')); }).isEmpty());
    }

    void certificado()
    {
        const CertificadoA1 a1 = CertificadoA1::abre(m_a1.p12, m_a1.senha);
        QCOMPARE(a1.titular(), m_a1.titular);
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        // These bounds expect the authority to issue certificates that started within the last 31
        // days and last about one year, between 364 and 367 days from now.
        QVERIFY(a1.validoDe() < agora && a1.validoDe() > agora.addDays(-31));
        QVERIFY(a1.validoAte() > agora.addDays(364) && a1.validoAte() < agora.addDays(367));
        // An empty string means confereValidade threw nothing for the current moment.
        QCOMPARE(falhaDe([&] { a1.confereValidade(agora); }), QString());
        QVERIFY(falhaDe([&] {
                    // Two years ahead falls after the end of validity, and one year back falls
                    // before its start.
                    a1.confereValidade(agora.addYears(2));
                }).contains(QStringLiteral("venceu em")));
        QVERIFY(falhaDe([&] {
                    a1.confereValidade(agora.addYears(-1));
                }).contains(QStringLiteral("só vale a partir de")));
    }

    void certificadoRecusado_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        // Each row names how the input is spoiled and a fragment of the message expected; garbage,
        // empty and PEM input must all get the same "not PKCS#12" message.
        QTest::newRow("não é PKCS#12") << "lixo"
                                       << "não é um certificado A1 (PKCS#12";
        QTest::newRow("vazio") << "vazio"
                               << "não é um certificado A1 (PKCS#12";
        QTest::newRow("PEM em vez de PKCS#12") << "pem"
                                               << "não é um certificado A1 (PKCS#12";
        QTest::newRow("senha errada") << "senha"
                                      << "A senha do certificado A1 não confere";
        QTest::newRow("sem chave privada") << "semChave"
                                           << "não contém a chave privada";
    }
    void certificadoRecusado()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        // Starts from the valid file and password, and each case spoils only one of them.
        QByteArray p12 = m_a1.p12;
        QString senha = m_a1.senha;
        if (caso == QLatin1String("lixo"))
            p12 = QByteArray("não é um certificado").repeated(20);
        else if (caso == QLatin1String("vazio"))
            p12.clear();
        else if (caso == QLatin1String("pem"))
            p12 = le(m_ac->certificadoCa());
        else if (caso == QLatin1String("senha"))
            senha = QStringLiteral("outra");
        else if (caso == QLatin1String("semChave")) {
            // A PKCS#12 file issued with no private key in it.
            AutoridadeTeste::Pedido pedido;
            pedido.semChave = true;
            p12 = m_ac->emite(pedido).p12;
            QVERIFY2(!p12.isEmpty(), qPrintable(m_ac->erro()));
        }
        const QString falha = falhaDe([&] { CertificadoA1::abre(p12, senha); });
        // Checked with contains, so the rest of the message can vary.
        QVERIFY2(falha.contains(mensagem), qPrintable(falha));
    }

    // A file protected by an empty password, or by none at all (as some programs export
    // them), opens with an empty one.
    void certificadoSemSenha()
    {
        // The same kind of certificate, issued with an empty password.
        const AutoridadeTeste::A1 vazia = m_ac->valido(QString());
        QVERIFY2(!vazia.p12.isEmpty(), qPrintable(m_ac->erro()));
        QCOMPARE(CertificadoA1::abre(vazia.p12, QString()).titular(), vazia.titular);
        QVERIFY(falhaDe([&] {
                    CertificadoA1::abre(vazia.p12, QStringLiteral("x"));
                }).contains(QStringLiteral("não confere")));

        // The same key and certificate, packed with no password by OpenSSL itself.
        const CertificadoA1 a1 = CertificadoA1::abre(vazia.p12, QString());
        // Null password and name; the zeros leave the algorithms and iteration counts to OpenSSL's
        // defaults.
        PKCS12 *p12 = PKCS12_create(nullptr, nullptr, a1.chavePrivada(), a1.certificado(), nullptr,
                                    0, 0, 0, 0, 0);
        QVERIFY(p12 != nullptr);
        unsigned char *der = nullptr;
        // With der set to null, i2d_PKCS12 allocates the buffer itself, and OPENSSL_free must
        // release it; the PKCS12 structure is freed at once, since only its DER bytes are needed.
        const int tamanho = i2d_PKCS12(p12, &der);
        PKCS12_free(p12);
        QVERIFY(tamanho > 0);
        // The bytes are copied into the array before der is freed.
        const QByteArray semSenha(reinterpret_cast<const char *>(der), tamanho);
        OPENSSL_free(der);
        QCOMPARE(falhaDe([&] { CertificadoA1::abre(semSenha, QString()); }), QString());
    }

    // Older certificate files (RC2-40 and 3DES) open as well.
    void certificadoLegado()
    {
        AutoridadeTeste::Pedido pedido;
        pedido.legado = true;
        // A non-ASCII password, so the case also checks that such a password opens a legacy file.
        pedido.senha = QStringLiteral("ção ünïcode");
        const AutoridadeTeste::A1 legado = m_ac->emite(pedido);
        QVERIFY2(!legado.p12.isEmpty(), qPrintable(m_ac->erro()));
        QCOMPARE(CertificadoA1::abre(legado.p12, legado.senha).titular(), legado.titular);
    }

    // The detached signature verifies with openssl, over the exact bytes, and a changed byte
    // (a line ending too) fails.
    void cades()
    {
        const CertificadoA1 a1 = CertificadoA1::abre(m_a1.p12, m_a1.senha);
        // The length is given explicitly so the bytes after the NUL are kept; the constructor
        // would otherwise stop at it.
        const QByteArray dados("linha 1\r\nlinha 2\r\n\x00\xff fim", 23);
        const QString arquivo = m_pasta.filePath(QStringLiteral("dados.txt"));
        const QString p7s = arquivo + QStringLiteral(".p7s");
        grava(arquivo, dados);
        grava(p7s, Assinatura::assinaturaCades(dados, a1));
        const AutoridadeTeste::Verificacao v = m_ac->verificaP7s(arquivo, p7s);
        QVERIFY2(v.valida, qPrintable(v.texto));

        // CAdES-BES: the signing-certificate-v2 attribute is in the signed attributes.
        QProcess cmsout;
        // openssl cms -cmsout -print dumps the signature's structure as text, in which the
        // attribute and digest names are looked for; the openssl program must be on the PATH.
        cmsout.start(QStringLiteral("openssl"),
                     {QStringLiteral("cms"), QStringLiteral("-cmsout"), QStringLiteral("-print"),
                      QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"),
                      p7s});
        QVERIFY(cmsout.waitForFinished());
        const QString estrutura = QString::fromUtf8(cmsout.readAllStandardOutput());
        QVERIFY2(estrutura.contains(QLatin1String("id-smime-aa-signingCertificateV2")),
                 qPrintable(estrutura));
        QVERIFY(estrutura.contains(QLatin1String("sha256")));

        // Three changes (a changed word, CRLF turned into LF, a trailing space); each overwrites
        // the data file while the .p7s stays as signed.
        for (const QByteArray &alterado : {QByteArray(dados).replace("linha 2", "linha 3"),
                                           QByteArray(dados).replace("\r\n", "\n"), dados + ' '}) {
            grava(arquivo, alterado);
            const AutoridadeTeste::Verificacao falha = m_ac->verificaP7s(arquivo, p7s);
            QVERIFY2(!falha.valida, qPrintable(falha.texto));
        }
    }

    // The signature inside a PDF: pdfsig finds one valid signature of the holder, and a byte
    // changed anywhere in the signed ranges breaks it.
    void pdf()
    {
        const CertificadoA1 a1 = CertificadoA1::abre(m_a1.p12, m_a1.senha);
        const QByteArray original = pdfDeUmaPagina();
        // A fixed signing moment, so the signed output doesn't depend on the clock.
        const QDateTime momento(QDate(2026, 3, 2), QTime(8, 1, 0));
        const QByteArray assinado = Assinatura::assinaPdf(original, a1, momento);
        // An incremental update: the original bytes are kept as they were.
        QVERIFY(assinado.startsWith(original));
        const QString arquivo = m_pasta.filePath(QStringLiteral("assinado.pdf"));
        grava(arquivo, assinado);
        const AutoridadeTeste::Verificacao v = AutoridadeTeste::verificaPdf(arquivo);
        QVERIFY2(v.valida, qPrintable(v.texto));
        QVERIFY2(v.texto.contains(QLatin1String("ETSI.CAdES.detached")), qPrintable(v.texto));
        QVERIFY2(v.texto.contains(QLatin1String("DEMONSTRA")), qPrintable(v.texto));

        // A text of the page changed, and a byte of the signed update changed.
        const qsizetype naPagina = assinado.indexOf("/Title");
        QVERIFY(naPagina > 0);
        // "/M (D:" is 6 bytes, so +7 lands on the second digit of the year in the last signing
        // time, inside the appended update.
        for (qsizetype posicao : {naPagina + 1, qsizetype(assinado.lastIndexOf("/M (D:") + 7)}) {
            QByteArray alterado = assinado;
            alterado[posicao] = char(alterado[posicao] ^ 1);
            grava(arquivo, alterado);
            const AutoridadeTeste::Verificacao falha = AutoridadeTeste::verificaPdf(arquivo);
            QVERIFY2(!falha.valida, qPrintable(falha.texto));
            // Either wording is accepted, since the verifier's report varies with what broke.
            QVERIFY2(falha.texto.contains(QLatin1String("Digest Mismatch")) ||
                         falha.texto.contains(QLatin1String("Invalid")),
                     qPrintable(falha.texto));
        }
    }

    // Receipts may be signed off the window's thread: copies of one certificate sign in
    // several threads at once, and every PDF comes out valid.
    void pdfEmParalelo()
    {
        const CertificadoA1 a1 = CertificadoA1::abre(m_a1.p12, m_a1.senha);
        const QByteArray original = pdfDeUmaPagina();
        // Both lists are sized before the threads start, so each thread writes only its own
        // element and nothing is reallocated while they run.
        QList<QByteArray> assinados(4);
        QList<QString> falhas(4);
        QList<QThread *> threads;
        for (int i = 0; i < assinados.size(); ++i) {
            // Each thread gets its own copy of the certificate and its own index by value; the
            // lists and the original PDF are shared by reference.
            threads << QThread::create([&, i, copia = a1] {
                falhas[i] = falhaDe([&] {
                    // Five signatures per thread to raise the chance of overlap; only the last one
                    // is kept and verified.
                    for (int vez = 0; vez < 5; ++vez)
                        assinados[i] =
                            Assinatura::assinaPdf(original, copia, QDateTime::currentDateTime());
                });
            });
            threads.last()->start();
        }
        for (QThread *t : std::as_const(threads)) {
            // Waits up to a minute for each thread before deleting it.
            QVERIFY(t->wait(60000));
            delete t;
        }
        // The PDFs are written and verified only after all threads have finished.
        for (int i = 0; i < assinados.size(); ++i) {
            QCOMPARE(falhas.at(i), QString());
            const QString arquivo = m_pasta.filePath(QStringLiteral("paralelo%1.pdf").arg(i));
            grava(arquivo, assinados.at(i));
            const AutoridadeTeste::Verificacao v = AutoridadeTeste::verificaPdf(arquivo);
            QVERIFY2(v.valida, qPrintable(v.texto));
        }
    }

    void pdfRecusado()
    {
        const CertificadoA1 a1 = CertificadoA1::abre(m_a1.p12, m_a1.senha);
        // The input is plain text, not a PDF, and only the message prefix is checked.
        const QString falha =
            falhaDe([&] { Assinatura::assinaPdf("não é um PDF", a1, QDateTime()); });
        QVERIFY2(falha.startsWith(QStringLiteral("Não foi possível assinar o PDF")),
                 qPrintable(falha));
    }
};

// QTEST_MAIN rather than the GUI-less variant, since drawing text into the PDF needs a GUI
// application.
QTEST_MAIN(TstAssinatura)
#include "tst_assinatura.moc"
