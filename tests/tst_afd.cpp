#include "common/Documentos.h"
#include "data/BancoDados.h"
#include "data/RegistroPonto.h"
#include "data/SenhaTabelas.h"
#include "regras/LeiauteAfd.h"
#include "tests/apoio/ConfereAfd.h"
#include "tests/apoio/ExecutaAdmin.h"
#include "tests/apoio/FixtureBackend.h"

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

    // A folder with the employer registered and punches of three employees on two days.
    bool preparaPasta()
    {
        if (!criaPasta({QStringLiteral("--demo")}) || !registraEmpresa())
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
