#include "common/Documentos.h"
#include "data/BancoDados.h"
#include "data/RegistroPonto.h"
#include "data/SenhaTabelas.h"
#include "regras/LeiauteAfd.h"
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

} // namespace

// The legal punch file: record layouts, check codes, hash chain and the refusal of punches
// without a CPF.
class TstAfd : public QObject
{
    Q_OBJECT

private:
    FixtureBackend m_base;
    QString m_pasta;

    // An empty data folder on the backend of the test's row.
    void criaPasta(const QStringList &extra = {})
    {
        QFETCH(QString, backend);
        if (!m_base.inicia(backend))
            return;
        m_pasta = m_base.pastaDados();
        QCOMPARE(admin(QStringList{QStringLiteral("criar"), m_pasta} + extra +
                       m_base.teste().opcaoServidor())
                     .codigo,
                 0);
    }

    // A folder with the employer registered and punches of three employees (the third one
    // without a CPF) on two days.
    void preparaPasta()
    {
        criaPasta({QStringLiteral("--demo")});
        const Resultado r = admin({QStringLiteral("empresa"), m_pasta,
                                   QStringLiteral("Documento=11.222.333/0001-81"),
                                   QStringLiteral("RazaoSocial=PADARIA SÃO JOÃO"),
                                   QStringLiteral("RegistroInpi=BR512023000001"),
                                   QStringLiteral("DocumentoDesenvolvedor=11444777000161")});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        Sessao sessao;
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados banco(sessao);
        banco.abrePasta(m_pasta);
        RegistroPonto registro(banco);
        auto bate = [&](const char *codigo, const QString &cic, QDate dia, QTime hora) {
            registro.registra({QString::fromLatin1(codigo), QStringLiteral("X"), QString(), cic},
                              QDateTime(dia, hora));
        };
        bate("000001", kAna, QDate(2024, 5, 6), QTime(8, 0, 31));
        bate("000002", kBruno, QDate(2024, 5, 6), QTime(8, 2));
        bate("000003", QString(), QDate(2024, 5, 6), QTime(8, 3));
        bate("000001", kAna, QDate(2024, 5, 6), QTime(12, 0));
        bate("000001", kAna, QDate(2024, 5, 7), QTime(8, 0));
        registro.fecha();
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
                                    QByteArray("BR512023000001   ") +
                                    "2024-05-012024-05-312024-06-01T10:30:00-03000031" +
                                    "11444777000161" + QByteArray(30, ' '))
                                << "60DF";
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
                                     QStringLiteral("BR512023000001"),
                                     QStringLiteral("1"),
                                     QStringLiteral("11444777000161")};
        const QDateTime geracao(QDate(2024, 6, 1), QTime(10, 30, 45), Qt::OffsetFromUTC, -3 * 3600);
        const QString r = LeiauteAfd::cabecalho(id, QDate(2024, 5, 1), QDate(2024, 5, 31), geracao);
        QCOMPARE(r.size(), LeiauteAfd::kTamanhoCabecalho);
        QCOMPARE(r.right(4), QStringLiteral("60DF"));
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

    // A punch without a CPF refuses the file until told to leave such punches out; the file
    // then has every record at its layout's length, the header's fields in place, the hash
    // chain and the trailer's count.
    void exportaArquivo_data() { FixtureBackend::linhas(); }
    void exportaArquivo()
    {
        preparaPasta();
        Resultado r;
        QVERIFY(exporta({}, &r).isEmpty());
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("registro 3, funcionário 000003, 06/05/2024 08:03 "
                                                 "(funcionário sem CPF)")),
                 qPrintable(r.erros));
        QVERIFY(!QFileInfo::exists(m_base.caminho(QStringLiteral("afd.txt"))));

        const QList<QByteArray> linhas = exporta({QStringLiteral("--omitir-sem-cpf")}, &r);
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QCOMPARE(linhas.size(), 1 + 3 + 1 + 1);

        const QByteArray cabecalho = linhas.first();
        QCOMPARE(cabecalho.size(), LeiauteAfd::kTamanhoCabecalho);
        QCOMPARE(cabecalho.mid(0, 10), QByteArray("0000000001"));
        QCOMPARE(cabecalho.mid(10, 1), QByteArray("1"));
        QCOMPARE(cabecalho.mid(11, 14), QByteArray("11222333000181"));
        QCOMPARE(cabecalho.mid(39, 150).trimmed(), QByteArray("PADARIA S\xc3O JO\xc3O"));
        QCOMPARE(cabecalho.mid(189, 17), QByteArray("BR512023000001   "));
        QCOMPARE(cabecalho.mid(206, 20), QByteArray("2024-05-062024-05-06"));
        QCOMPARE(cabecalho.mid(250, 3), QByteArray("003"));
        QCOMPARE(cabecalho.mid(253, 15), QByteArray("111444777000161"));
        QCOMPARE(QString::fromLatin1(cabecalho.right(4)),
                 LeiauteAfd::textoCrc(LeiauteAfd::crc16Kermit(cabecalho.left(298))));

        // The punch records, recomputed from the file alone: the chain runs over the
        // journal, so the record left out still links the ones around it.
        const QList<QByteArray> marcacoes = linhas.mid(1, 3);
        QByteArray anterior;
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
        QCOMPARE(marcacoes.at(1).left(10), QByteArray("0000000027"));
        QCOMPARE(marcacoes.at(2).left(10), QByteArray("0000000047"));
        QCOMPARE(
            hashes.at(0),
            QCryptographicHash::hash(marcacoes.at(0).left(73), QCryptographicHash::Sha256).toHex());
        QCOMPARE(hashes.at(1), QCryptographicHash::hash(marcacoes.at(1).left(73) + hashes.at(0),
                                                        QCryptographicHash::Sha256)
                                   .toHex());

        QCOMPARE(linhas.at(4), QByteArray("999999999") + QByteArray(45, '0') + "000000003" + "9");
        QCOMPARE(linhas.at(5),
                 QByteArray("ASSINATURA_DIGITAL_EM_ARQUIVO_P7S").leftJustified(100, ' '));
    }

    void empresaRecusaDocumentoInvalido_data() { FixtureBackend::linhas(); }
    void empresaRecusaDocumentoInvalido()
    {
        criaPasta();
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
