#include "common/Documentos.h"
#include "common/Relogio.h"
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
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Resultado = ResultadoAdmin;

const QString kAna = QStringLiteral("52998224725");
const QString kBruno = QStringLiteral("11144477735");
const QString kCarla = QStringLiteral("39053344705");

QDateTime brasilia(const QDate &dia, const QTime &hora)
{
    return QDateTime(dia, hora, Qt::OffsetFromUTC, -3 * 3600);
}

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

    // The back office's clock for the commands that follow.
    static void relogio(const QDateTime &momento)
    {
        Relogio::define([momento] { return momento; });
    }

    bool registraEmpresa()
    {
        return confirma(admin({QStringLiteral("empresa"), m_pasta,
                               QStringLiteral("Documento=11.222.333/0001-81"),
                               QStringLiteral("RazaoSocial=PADARIA SÃO JOÃO"),
                               QStringLiteral("RegistroInpi=51202300000100017"),
                               QStringLiteral("DocumentoDesenvolvedor=11444777000161"),
                               QStringLiteral("--responsavel"), kAna}));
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
        const QDate dia(2024, 5, 6);
        relogio(brasilia(dia, QTime(7, 0)));
        if (!criaPasta({QStringLiteral("--demo")}) || !registraEmpresa() ||
            (comCertificado && !guardaCertificado()))
            return false;
        bate({{"000001", kAna, QDateTime(dia, QTime(8, 0, 31))},
              {"000002", kBruno, QDateTime(dia, QTime(8, 2))},
              {"000003", kCarla, QDateTime(dia, QTime(8, 3))},
              {"000001", kAna, QDateTime(dia, QTime(12, 0))},
              {"000001", kAna, QDateTime(dia.addDays(1), QTime(8, 0))}});
        return true;
    }

    QList<QByteArray> exporta(const QStringList &extra, Resultado *resultado = nullptr)
    {
        return exportaPeriodo(QStringLiteral("2024-05-06"), QStringLiteral("2024-05-06"), extra,
                              resultado);
    }
    QList<QByteArray> exportaPeriodo(const QString &de, const QString &ate,
                                     const QStringList &extra = {}, Resultado *resultado = nullptr)
    {
        const QString arquivo = m_base.caminho(QStringLiteral("afd.txt"));
        QFile::remove(arquivo);
        const Resultado r =
            admin(QStringList{QStringLiteral("exportar-afd"), m_pasta, QStringLiteral("--de"), de,
                              QStringLiteral("--ate"), ate, QStringLiteral("--saida"), arquivo} +
                  extra);
        if (resultado)
            *resultado = r;
        QFile f(arquivo);
        if (r.codigo != 0 || !f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray conteudo = f.readAll();
        // Every file exported holds by the layout, checked apart from the code that wrote it.
        // A period's file may start past the first record of the journal: its numbers run on
        // from its first record.
        ConfereAfd::Opcoes opcoes;
        opcoes.primeiroNsr =
            std::max(1LL, conteudo.mid(conteudo.indexOf('\n') + 1, 9).toLongLong());
        const QStringList problemas = ConfereAfd::confere(conteudo, opcoes);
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
        // The employer's record, registered before the punches, and the day's four punches.
        QCOMPARE(linhas.size(), 1 + 1 + 4 + 1 + 1);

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
        QCOMPARE(linhas.at(1).left(34), QByteArray("0000000012"
                                                   "2024-05-06T07:00:00-0300"));
        const QList<QByteArray> marcacoes = linhas.mid(2, 4);
        QList<QByteArray> hashes;
        for (const QByteArray &m : marcacoes) {
            QCOMPARE(m.size(), LeiauteAfd::kTamanhoMarcacao);
            QCOMPARE(m.mid(9, 1), QByteArray("7"));
            QCOMPARE(m.mid(70, 3), QByteArray("030"));
            QCOMPARE(m.mid(10, 24), m.mid(46, 24));
            hashes << m.mid(73, 64);
        }
        QCOMPARE(marcacoes.at(0).left(46), QByteArray("0000000027"
                                                      "2024-05-06T08:00:00-0300"
                                                      "52998224725 "));
        for (int i = 0; i < marcacoes.size(); ++i)
            QCOMPARE(marcacoes.at(i).left(10),
                     QByteArray::number(i + 2).rightJustified(9, '0') + '7');
        QCOMPARE(
            hashes.at(0),
            QCryptographicHash::hash(marcacoes.at(0).left(73), QCryptographicHash::Sha256).toHex());
        QCOMPARE(hashes.at(1), QCryptographicHash::hash(marcacoes.at(1).left(73) + hashes.at(0),
                                                        QCryptographicHash::Sha256)
                                   .toHex());

        QCOMPARE(linhas.at(6),
                 QByteArray("999999999") + "000000001" + QByteArray(36, '0') + "000000004" + "9");
        QCOMPARE(linhas.at(7),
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

    // The employer's and the employees' registrations go into the file beside the punches,
    // in number order, each with its layout, the person responsible and the trailer's count:
    // the employees with a CPF when the register starts, an employee given a CPF later, a
    // change of name (with a new password: other data changed too), and the employer's change.
    // A file of an earlier period, exported after the employer changed, still says which
    // employer its punches were taken for: it starts at the employer record then in force.
    void registrosDosCadastros_data() { FixtureBackend::linhas(); }
    void registrosDosCadastros()
    {
        const QDate dia(2024, 5, 6);
        if (!criaPasta({QStringLiteral("--demo")}) || !guardaCertificado())
            return;
        const auto funcionario = [this](const char *codigo, const char *nome, const char *senha,
                                        const QString &cpf, const QString &responsavel) {
            QStringList args{QStringLiteral("funcionario"), m_pasta,
                             QStringLiteral("--codigo"),    QString::fromLatin1(codigo),
                             QStringLiteral("--nome"),      QString::fromLatin1(nome),
                             QStringLiteral("--senha"),     QString::fromLatin1(senha),
                             QStringLiteral("--cpf"),       cpf};
            if (!responsavel.isEmpty())
                args << QStringLiteral("--responsavel") << responsavel;
            return admin(args);
        };
        // Before the employer is registered nothing is journaled and nobody is asked for.
        QCOMPARE(funcionario("000001", "ANA PAULA SOUZA", "1111", kAna, {}).codigo, 0);
        relogio(brasilia(dia, QTime(7, 0)));
        QVERIFY(confirma(admin(
            {QStringLiteral("empresa"), m_pasta, QStringLiteral("Documento=11.222.333/0001-81"),
             QStringLiteral("RazaoSocial=PADARIA SÃO JOÃO"),
             QStringLiteral("RegistroInpi=51202300000100017"),
             QStringLiteral("DocumentoDesenvolvedor=11444777000161"),
             QStringLiteral("Local=RUA DAS FLORES, 10 - CENTRO"), QStringLiteral("--responsavel"),
             QStringLiteral("390.533.447-05")})));
        bate({{"000001", kAna, brasilia(dia, QTime(8, 0))}});
        relogio(brasilia(dia, QTime(9, 15)));
        QVERIFY(confirma(funcionario("000002", "BRUNO COSTA LIMA", "2222", kBruno, kCarla)));
        // Without the person responsible nothing changes, and nothing is journaled.
        const Resultado semResponsavel =
            funcionario("000001", "ANA PAULA SOUZA LIMA", "1111", kAna, {});
        QCOMPARE(semResponsavel.codigo, 1);
        QVERIFY2(semResponsavel.erros.contains(QStringLiteral("--responsavel")),
                 qPrintable(semResponsavel.erros));
        QVERIFY(confirma(funcionario("000001", "ANA PAULA SOUZA LIMA", "9999", kAna, kCarla)));
        // A new registration number of the program is no change of the employer.
        QVERIFY(confirma(admin({QStringLiteral("empresa"), m_pasta,
                                QStringLiteral("RegistroInpi=51202300000100025"),
                                QStringLiteral("--responsavel"), kCarla})));
        bate({{"000002", kBruno, brasilia(dia.addDays(1), QTime(8, 0))}});
        relogio(brasilia(dia.addDays(1), QTime(10, 0)));
        QVERIFY(confirma(admin({QStringLiteral("empresa"), m_pasta,
                                QStringLiteral("RazaoSocial=PADARIA SÃO JOÃO LTDA"),
                                QStringLiteral("--responsavel"), kCarla})));

        const QList<QByteArray> todas =
            exportaPeriodo(QStringLiteral("2024-05-06"), QStringLiteral("2024-05-07"));
        QCOMPARE(todas.size(), 1 + 7 + 2);
        const auto semCrc = [](const QByteArray &l) { return l.chopped(4); };
        QCOMPARE(semCrc(todas.at(1)),
                 QByteArray("0000000012"
                            "2024-05-06T07:00:00-0300"
                            "39053344705   "
                            "1"
                            "11222333000181"
                            "              ") +
                     QByteArray("PADARIA S\xc3O JO\xc3O").leftJustified(150, ' ') +
                     QByteArray("RUA DAS FLORES, 10 - CENTRO").leftJustified(100, ' '));
        // Ana had a CPF when the register started; Bruno enters when he gets one.
        QCOMPARE(semCrc(todas.at(2)), QByteArray("0000000025"
                                                 "2024-05-06T07:00:00-0300"
                                                 "I"
                                                 "52998224725 ") +
                                          QByteArray("ANA PAULA SOUZA").leftJustified(52, ' ') +
                                          "N   " + "39053344705");
        QCOMPARE(todas.at(3).left(10), QByteArray("0000000037"));
        QCOMPARE(semCrc(todas.at(4)), QByteArray("0000000045"
                                                 "2024-05-06T09:15:00-0300"
                                                 "I"
                                                 "11144477735 ") +
                                          QByteArray("BRUNO COSTA LIMA").leftJustified(52, ' ') +
                                          "N   " + "39053344705");
        QCOMPARE(semCrc(todas.at(5)),
                 QByteArray("0000000055"
                            "2024-05-06T09:15:00-0300"
                            "A"
                            "52998224725 ") +
                     QByteArray("ANA PAULA SOUZA LIMA").leftJustified(52, ' ') + "S   " +
                     "39053344705");
        QCOMPARE(todas.at(6).left(10), QByteArray("0000000067"));
        QCOMPARE(todas.at(7).left(10), QByteArray("0000000072"));
        QCOMPARE(todas.at(7).mid(77, 150).trimmed(), QByteArray("PADARIA S\xc3O JO\xc3O LTDA"));
        QCOMPARE(todas.at(8), QByteArray("999999999"
                                         "000000002"
                                         "000000000"
                                         "000000000"
                                         "000000003"
                                         "000000000"
                                         "000000002"
                                         "9"));

        // The first day's file, made now: the header has the employer as it is, the employer
        // record the one in force that day, and the numbers run from it without a gap.
        const QList<QByteArray> primeiroDia =
            exportaPeriodo(QStringLiteral("2024-05-06"), QStringLiteral("2024-05-06"));
        QCOMPARE(primeiroDia.size(), 1 + 5 + 2);
        QCOMPARE(primeiroDia.first().mid(39, 150).trimmed(),
                 QByteArray("PADARIA S\xc3O JO\xc3O LTDA"));
        QCOMPARE(primeiroDia.at(1), todas.at(1));
        QCOMPARE(primeiroDia.at(5), todas.at(5));
        // The second day's file starts at the same employer record, the one in force when the
        // day began, and says so in its dates.
        Resultado r;
        const QList<QByteArray> segundoDia =
            exportaPeriodo(QStringLiteral("2024-05-07"), QStringLiteral("2024-05-07"), {}, &r);
        QCOMPARE(segundoDia.mid(1), todas.mid(1));
        QCOMPARE(segundoDia.first().mid(206, 20), QByteArray("2024-05-062024-05-07"));
        QVERIFY2(r.saida.contains(QStringLiteral("06/05/2024")), qPrintable(r.saida));

        // A later day, with the employer unchanged since it began: the header names it, and
        // the file holds only the day.
        bate({{"000002", kBruno, brasilia(dia.addDays(2), QTime(8, 0))}});
        const QList<QByteArray> terceiroDia =
            exportaPeriodo(QStringLiteral("2024-05-08"), QStringLiteral("2024-05-08"));
        QCOMPARE(terceiroDia.size(), 1 + 1 + 2);
        QCOMPARE(terceiroDia.at(1).left(10), QByteArray("0000000087"));
        QCOMPARE(terceiroDia.first().mid(206, 20), QByteArray("2024-05-082024-05-08"));
    }

    // A register whose employer record was completed before the journal kept employer
    // records starts journaling them at the first change: the employer, then every employee
    // with a CPF.
    void registroSemEmpresaNoDiario_data() { FixtureBackend::linhas(); }
    void registroSemEmpresaNoDiario()
    {
        const QDate dia(2024, 5, 6);
        relogio(brasilia(dia, QTime(7, 0)));
        if (!criaPasta({QStringLiteral("--demo")}) || !guardaCertificado())
            return;
        {
            Sessao sessao;
            sessao.adicionaSenha(SenhaTabelas::senha());
            BancoDados banco(sessao);
            banco.abrePasta(m_pasta);
            QSqlQuery q(banco.conexao());
            for (const char *sql :
                 {"UPDATE Funcionar SET Cic = '52998224725' WHERE Codigo = '000002'",
                  "INSERT INTO Empresa (TipoDocumento, Documento, RazaoSocial, RegistroInpi, "
                  "TipoDocumentoDesenvolvedor, DocumentoDesenvolvedor) VALUES ('1', "
                  "'11222333000181', 'PADARIA', '51202300000100017', '1', '11444777000161')"})
                QVERIFY2(q.exec(QString::fromLatin1(sql)), qPrintable(q.lastError().text()));
        }
        QVERIFY(confirma(admin({QStringLiteral("empresa"), m_pasta, QStringLiteral("Local=LOJA 1"),
                                QStringLiteral("--responsavel"), kCarla})));
        bate({{"000002", kAna, brasilia(dia, QTime(8, 0))}});
        const QList<QByteArray> linhas = exporta({});
        QCOMPARE(linhas.size(), 1 + 3 + 2);
        QCOMPARE(linhas.at(1).left(10), QByteArray("0000000012"));
        QCOMPARE(linhas.at(1).mid(227, 100).trimmed(), QByteArray("LOJA 1"));
        QCOMPARE(linhas.at(2).left(47), QByteArray("0000000025"
                                                   "2024-05-06T07:00:00-0300"
                                                   "I"
                                                   "52998224725 "));
        QCOMPARE(linhas.at(3).left(10), QByteArray("0000000037"));
    }

    // An employer record completed, the register cannot be turned back into an installation
    // that journals nothing; and the employer is never registered without the person
    // responsible.
    void empresaSemResponsavelOuIncompleta_data() { FixtureBackend::linhas(); }
    void empresaSemResponsavelOuIncompleta()
    {
        if (!criaPasta())
            return;
        const QStringList empresa{QStringLiteral("empresa"),
                                  m_pasta,
                                  QStringLiteral("Documento=11.222.333/0001-81"),
                                  QStringLiteral("RazaoSocial=PADARIA"),
                                  QStringLiteral("RegistroInpi=51202300000100017"),
                                  QStringLiteral("DocumentoDesenvolvedor=11444777000161")};
        // Incomplete: no register yet, nobody asked for.
        QCOMPARE(admin(empresa.mid(0, 4)).codigo, 0);
        Resultado r = admin(empresa);
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("--responsavel CPF")), qPrintable(r.erros));
        r = admin(empresa +
                  QStringList{QStringLiteral("--responsavel"), QStringLiteral("123.456.789-00")});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("não é válido")), qPrintable(r.erros));
        QVERIFY(confirma(admin(empresa + QStringList{QStringLiteral("--responsavel"), kAna})));
        r = admin({QStringLiteral("empresa"), m_pasta, QStringLiteral("RazaoSocial="),
                   QStringLiteral("--responsavel"), kAna});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("não podem ficar vazios")), qPrintable(r.erros));
        const Resultado verificar = admin({QStringLiteral("verificar"), m_pasta});
        QVERIFY2(verificar.saida.startsWith(QStringLiteral("1 registro(s)")),
                 qPrintable(verificar.saida));
    }

    void cleanup()
    {
        Relogio::define({});
        m_base.encerra();
    }
};

QTEST_MAIN(TstAfd)
#include "tst_afd.moc"
