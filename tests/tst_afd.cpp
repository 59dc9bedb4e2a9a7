#include "common/Documentos.h"
#include "data/BancoDados.h"
#include "data/CertificadoInstalacao.h"
#include "data/RegistroPonto.h"
#include "data/SenhaTabelas.h"
#include "regras/LeiauteAfd.h"
#include "tests/apoio/AutoridadeTeste.h"
#include "tests/apoio/ConfereAfd.h"
#include "tests/apoio/ExecutaAdmin.h"
#include "tests/apoio/FixtureBackend.h"
#include "tools/LinhaDeComando.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Resultado = ResultadoAdmin;

const QString kAna = QStringLiteral("52998224725");
const QString kBruno = QStringLiteral("11144477735");
const QString kCarla = QStringLiteral("39053344705");

} // namespace

// The legal punch file: record layouts, check codes, hash chain and the refusal of punches
// without a CPF.
class TstAfd : public QObject
{
    Q_OBJECT

private:
    FixtureBackend m_base;
    QString m_pasta;
    std::unique_ptr<AutoridadeTeste> m_ac;
    AutoridadeTeste::A1 m_a1;

    // An empty data folder on the backend of the test's row; false, with the test skipped or
    // failed, when there is none.
    bool criaPasta(const QStringList &extra = {})
    {
        QFETCH(QString, backend);
        m_pasta.clear();
        if (!m_base.inicia(backend))
            return false;
        m_pasta = m_base.pastaDados();
        return confirma(admin(QStringList{QStringLiteral("criar"), m_pasta} + extra +
                              m_base.teste().opcaoServidor()));
    }

    static bool confirma(const Resultado &r)
    {
        if (r.codigo != 0)
            QTest::qFail(qPrintable(r.erros), __FILE__, __LINE__);
        return r.codigo == 0;
    }

    bool registraEmpresa()
    {
        return confirma(admin({QStringLiteral("empresa"), m_pasta,
                               QStringLiteral("Documento=11.222.333/0001-81"),
                               QStringLiteral("RazaoSocial=PADARIA SÃO JOÃO"),
                               QStringLiteral("RegistroInpi=51202300000100017"),
                               QStringLiteral("DocumentoDesenvolvedor=11444777000161")}));
    }

    // Records punches straight through the punch's own routine.
    void bate(const QList<std::tuple<const char *, QString, QDateTime>> &batidas)
    {
        Sessao sessao;
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados banco(sessao);
        banco.abrePasta(m_pasta);
        RegistroPonto registro(banco);
        for (const auto &[codigo, cic, momento] : batidas)
            registro.registra({QString::fromLatin1(codigo), QStringLiteral("X"), QString(), cic},
                              momento);
        registro.fecha();
    }

    bool guardaCertificado()
    {
        return confirma(admin({QStringLiteral("certificado"), m_pasta, m_a1.arquivo,
                               QStringLiteral("--senha"), m_a1.senha}));
    }

    // A folder with the employer and the signing certificate registered and punches of three
    // employees on two days.
    bool preparaPasta(bool comCertificado = true)
    {
        if (!criaPasta({QStringLiteral("--demo")}) || !registraEmpresa() ||
            (comCertificado && !guardaCertificado()))
            return false;
        const QDate dia(2024, 5, 6);
        bate({{"000001", kAna, QDateTime(dia, QTime(8, 0, 31))},
              {"000002", kBruno, QDateTime(dia, QTime(8, 2))},
              {"000003", kCarla, QDateTime(dia, QTime(8, 3))},
              {"000001", kAna, QDateTime(dia, QTime(12, 0))},
              {"000001", kAna, QDateTime(dia.addDays(1), QTime(8, 0))}});
        return true;
    }

    QList<QByteArray> exporta(const QStringList &extra, Resultado *resultado = nullptr)
    {
        const QString arquivo = m_base.caminho(QStringLiteral("afd.txt"));
        const Resultado r =
            admin(QStringList{QStringLiteral("exportar-afd"), m_pasta, QStringLiteral("--de"),
                              QStringLiteral("2024-05-06"), QStringLiteral("--ate"),
                              QStringLiteral("2024-05-06"), QStringLiteral("--saida"), arquivo} +
                  extra);
        if (resultado)
            *resultado = r;
        QFile f(arquivo);
        if (r.codigo != 0 || !f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray conteudo = f.readAll();
        // Every file exported holds by the layout, checked apart from the code that wrote it.
        const QStringList problemas = ConfereAfd::confere(conteudo);
        if (!problemas.isEmpty()) {
            QTest::qFail(qPrintable(problemas.join(QLatin1Char('\n'))), __FILE__, __LINE__);
            return {};
        }
        if (!conteudo.endsWith("\r\n"))
            return {};
        QList<QByteArray> linhas = conteudo.split('\n');
        linhas.removeLast();
        for (QByteArray &l : linhas) {
            if (!l.endsWith('\r'))
                return {};
            l.chop(1);
        }
        return linhas;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_ac = std::make_unique<AutoridadeTeste>();
        QVERIFY2(m_ac->valida(), qPrintable(m_ac->erro()));
        m_a1 = m_ac->valido();
        QVERIFY2(!m_a1.p12.isEmpty(), qPrintable(m_ac->erro()));
    }

    void crc16Kermit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("crc");
        QTest::newRow("check value") << QByteArray("123456789") << "2189";
        QTest::newRow("empty") << QByteArray() << "0000";
        // A header record, as an independent implementation computes its CRC.
        QTest::newRow("header") << (QByteArray("0000000001"
                                               "1"
                                               "11222333000181") +
                                    QByteArray(14, ' ') +
                                    QByteArray("PADARIA S\xc3O JO\xc3O").leftJustified(150, ' ') +
                                    QByteArray("51202300000100017") +
                                    "2024-05-012024-05-312024-06-01T10:30:00-03000031" +
                                    "11444777000161" + QByteArray(30, ' '))
                                << "9313";
    }
    void crc16Kermit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, crc);
        QCOMPARE(LeiauteAfd::textoCrc(LeiauteAfd::crc16Kermit(bytes)), crc);
    }

    void cabecalhoConhecido()
    {
        LeiauteAfd::Identificacao id{QStringLiteral("1"),
                                     QStringLiteral("11222333000181"),
                                     QString(),
                                     QStringLiteral("PADARIA SÃO JOÃO"),
                                     QStringLiteral("51202300000100017"),
                                     QStringLiteral("1"),
                                     QStringLiteral("11444777000161")};
        const QDateTime geracao(QDate(2024, 6, 1), QTime(10, 30, 45), Qt::OffsetFromUTC, -3 * 3600);
        const QString r = LeiauteAfd::cabecalho(id, QDate(2024, 5, 1), QDate(2024, 5, 31), geracao);
        QCOMPARE(r.size(), LeiauteAfd::kTamanhoCabecalho);
        QCOMPARE(r.right(4), QStringLiteral("9313"));
    }

    void dataHora_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("texto");
        QTest::newRow("Brasília") << -3 * 3600 << "2024-05-06T08:07:00-0300";
        QTest::newRow("UTC") << 0 << "2024-05-06T08:07:00+0000";
        QTest::newRow("half hour ahead") << 5 * 3600 + 1800 << "2024-05-06T08:07:00+0530";
    }
    void dataHora()
    {
        QFETCH(int, offset);
        QFETCH(QString, texto);
        const QDateTime m(QDate(2024, 5, 6), QTime(8, 7, 59), Qt::OffsetFromUTC, offset);
        QCOMPARE(LeiauteAfd::dataHora(m), texto);
    }

    void documentos_data()
    {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<bool>("cpf");
        QTest::addColumn<bool>("cnpj");
        QTest::newRow("CPF") << "52998224725" << true << false;
        QTest::newRow("CPF wrong digit") << "52998224726" << false << false;
        QTest::newRow("CPF all equal") << "11111111111" << false << false;
        QTest::newRow("CPF punctuated") << "529.982.247-25" << false << false;
        QTest::newRow("CNPJ") << "11222333000181" << false << true;
        QTest::newRow("CNPJ wrong digit") << "11222333000182" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void documentos()
    {
        QFETCH(QString, documento);
        QFETCH(bool, cpf);
        QFETCH(bool, cnpj);
        QCOMPARE(Documentos::cpfValido(documento), cpf);
        QCOMPARE(Documentos::cnpjValido(documento), cnpj);
    }

    // The file has every record at its layout's length, the header's fields in place, the
    // hash chain and the trailer's count.
    void exportaArquivo_data() { FixtureBackend::linhas(); }
    void exportaArquivo()
    {
        if (!preparaPasta())
            return;
        Resultado r;
        const QList<QByteArray> linhas = exporta({}, &r);
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QCOMPARE(linhas.size(), 1 + 4 + 1 + 1);

        const QByteArray cabecalho = linhas.first();
        QCOMPARE(cabecalho.size(), LeiauteAfd::kTamanhoCabecalho);
        QCOMPARE(cabecalho.mid(0, 10), QByteArray("0000000001"));
        QCOMPARE(cabecalho.mid(10, 1), QByteArray("1"));
        QCOMPARE(cabecalho.mid(11, 14), QByteArray("11222333000181"));
        QCOMPARE(cabecalho.mid(39, 150).trimmed(), QByteArray("PADARIA S\xc3O JO\xc3O"));
        QCOMPARE(cabecalho.mid(189, 17), QByteArray("51202300000100017"));
        QCOMPARE(cabecalho.mid(206, 20), QByteArray("2024-05-062024-05-06"));
        QCOMPARE(cabecalho.mid(250, 3), QByteArray("003"));
        QCOMPARE(cabecalho.mid(253, 15), QByteArray("111444777000161"));
        QCOMPARE(QString::fromLatin1(cabecalho.right(4)),
                 LeiauteAfd::textoCrc(LeiauteAfd::crc16Kermit(cabecalho.left(298))));

        // The punch records, recomputed from the file alone.
        const QList<QByteArray> marcacoes = linhas.mid(1, 4);
        QList<QByteArray> hashes;
        for (const QByteArray &m : marcacoes) {
            QCOMPARE(m.size(), LeiauteAfd::kTamanhoMarcacao);
            QCOMPARE(m.mid(9, 1), QByteArray("7"));
            QCOMPARE(m.mid(70, 3), QByteArray("030"));
            QCOMPARE(m.mid(10, 24), m.mid(46, 24));
            hashes << m.mid(73, 64);
        }
        QCOMPARE(marcacoes.at(0).left(46), QByteArray("0000000017"
                                                      "2024-05-06T08:00:00-0300"
                                                      "52998224725 "));
        for (int i = 0; i < marcacoes.size(); ++i)
            QCOMPARE(marcacoes.at(i).left(10),
                     QByteArray::number(i + 1).rightJustified(9, '0') + '7');
        QCOMPARE(
            hashes.at(0),
            QCryptographicHash::hash(marcacoes.at(0).left(73), QCryptographicHash::Sha256).toHex());
        QCOMPARE(hashes.at(1), QCryptographicHash::hash(marcacoes.at(1).left(73) + hashes.at(0),
                                                        QCryptographicHash::Sha256)
                                   .toHex());

        QCOMPARE(linhas.at(5), QByteArray("999999999") + QByteArray(45, '0') + "000000004" + "9");
        QCOMPARE(linhas.at(6),
                 QByteArray("ASSINATURA_DIGITAL_EM_ARQUIVO_P7S").leftJustified(100, ' '));
    }

    // The file is signed beside it (ARQUIVO.p7s), over its exact bytes: openssl verifies the
    // signature against the authority, and not once a byte of the file changed.
    void arquivoAssinado_data() { FixtureBackend::linhas(); }
    void arquivoAssinado()
    {
        if (!preparaPasta())
            return;
        Resultado r;
        QVERIFY(!exporta({}, &r).isEmpty());
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        const QString arquivo = m_base.caminho(QStringLiteral("afd.txt"));
        const QString p7s = arquivo + QStringLiteral(".p7s");
        QVERIFY2(r.saida.contains(QStringLiteral("Assinatura gravada em ") + p7s),
                 qPrintable(r.saida));
        const AutoridadeTeste::Verificacao v = m_ac->verificaP7s(arquivo, p7s);
        QVERIFY2(v.valida, qPrintable(v.texto));

        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray conteudo = f.readAll();
        conteudo[20] = conteudo[20] == '1' ? '2' : '1';
        QVERIFY(f.seek(0));
        QCOMPARE(f.write(conteudo), conteudo.size());
        f.close();
        const AutoridadeTeste::Verificacao alterado = m_ac->verificaP7s(arquivo, p7s);
        QVERIFY2(!alterado.valida, qPrintable(alterado.texto));
    }

    // Without a certificate that can sign, the file is written but not signed, and the command
    // fails saying why and how to fix it. A signature left from an earlier export of the same
    // name goes: it would pass for the new file's.
    void arquivoSemAssinatura_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        for (const QString &backend : {BancoTeste::kSqlite, BancoTeste::kPostgres}) {
            const QByteArray b = backend.toLatin1();
            QTest::newRow(b + " sem certificado") << backend << "nenhum"
                                                  << "não tem certificado digital A1";
            QTest::newRow(b + " sem a chave da instalação") << backend << "semChave"
                                                            << "ChaveInstalacao.key) não existe";
            QTest::newRow(b + " outra chave da instalação") << backend << "outraChave"
                                                            << "não é a que guardou a senha";
            QTest::newRow(b + " vencido") << backend << "vencido"
                                          << "venceu em";
        }
    }
    void arquivoSemAssinatura()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        if (!preparaPasta(caso != QLatin1String("nenhum")))
            return;
        const QString chave = QDir(m_pasta).filePath(QStringLiteral("ChaveInstalacao.key"));
        if (caso == QLatin1String("semChave"))
            QVERIFY(QFile::remove(chave));
        if (caso == QLatin1String("outraChave")) {
            QVERIFY(QFile::remove(chave));
            QFile outra(chave);
            QVERIFY(outra.open(QIODevice::WriteOnly));
            QCOMPARE(outra.write(QByteArray(32, 'x')), 32);
        }
        if (caso == QLatin1String("vencido")) {
            // Given while it was valid; it has expired since.
            const AutoridadeTeste::A1 vencido = m_ac->vencido();
            QVERIFY2(!vencido.p12.isEmpty(), qPrintable(m_ac->erro()));
            Pasta pasta(m_pasta);
            CertificadoInstalacao::guarda(pasta.banco, vencido.p12, vencido.senha,
                                          QDateTime::currentDateTime().addYears(-1));
        }
        const QString arquivo = m_base.caminho(QStringLiteral("afd.txt"));
        const QString p7s = arquivo + QStringLiteral(".p7s");
        {
            QFile antiga(p7s);
            QVERIFY(antiga.open(QIODevice::WriteOnly));
            QVERIFY(antiga.write("assinatura de outro arquivo") > 0);
        }
        Resultado r;
        QVERIFY(exporta({}, &r).isEmpty());
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("NÃO foi assinado")), qPrintable(r.erros));
        QVERIFY2(r.erros.contains(mensagem), qPrintable(r.erros));
        QVERIFY2(r.erros.contains(QStringLiteral("ponto-admin certificado")), qPrintable(r.erros));
        // The file itself is there and whole.
        QFile escrito(arquivo);
        QVERIFY(escrito.open(QIODevice::ReadOnly));
        QCOMPARE(ConfereAfd::confere(escrito.readAll()), QStringList());
        QVERIFY(!QFileInfo::exists(p7s));
    }

    // Punches an installation took before its employer was registered may lack a CPF: a file
    // without them would have a gap in its numbers, so the export is refused, naming them,
    // and no option leaves them out. Once registered, such a punch is not taken at all.
    void semCpfRecusaArquivo_data() { FixtureBackend::linhas(); }
    void semCpfRecusaArquivo()
    {
        if (!criaPasta({QStringLiteral("--demo")}))
            return;
        const QDateTime manha(QDate(2024, 5, 6), QTime(8, 0));
        bate({{"000001", kAna, manha}, {"000003", QString(), manha.addSecs(180)}});
        if (!registraEmpresa())
            return;
        QVERIFY_THROWS_EXCEPTION(ErroSemCpf,
                                 bate({{"000004", QStringLiteral("12345678900"), manha}}));

        Resultado r;
        QVERIFY(exporta({}, &r).isEmpty());
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("registro 2, funcionário 000003, 06/05/2024 08:03 "
                                                 "(funcionário sem CPF)")),
                 qPrintable(r.erros));
        QVERIFY(!QFileInfo::exists(m_base.caminho(QStringLiteral("afd.txt"))));
        QCOMPARE(exporta({QStringLiteral("--omitir-sem-cpf")}, &r), QList<QByteArray>());
        QCOMPARE(r.codigo, 2);
        QVERIFY(!QFileInfo::exists(m_base.caminho(QStringLiteral("afd.txt"))));
    }

    void empresaRecusaDocumentoInvalido_data() { FixtureBackend::linhas(); }
    void empresaRecusaDocumentoInvalido()
    {
        if (!criaPasta())
            return;
        Resultado r = admin({QStringLiteral("empresa"), m_pasta, QStringLiteral("Documento=123")});
        QCOMPARE(r.codigo, 1);
        QVERIFY(r.erros.contains(QStringLiteral("CNPJ ou CPF válido")));
        // Without the employer registered there is no file.
        r = admin({QStringLiteral("exportar-afd"), m_pasta, QStringLiteral("--de"),
                   QStringLiteral("2024-05-06"), QStringLiteral("--ate"),
                   QStringLiteral("2024-05-06")});
        QCOMPARE(r.codigo, 1);
        QVERIFY(r.erros.contains(QStringLiteral("A empresa não está cadastrada")));
    }

    void cleanup() { m_base.encerra(); }
};

QTEST_MAIN(TstAfd)
#include "tst_afd.moc"
