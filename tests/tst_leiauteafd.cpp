#include "common/Documentos.h"
#include "regras/LeiauteAfd.h"

#include <QtTest>

namespace {

const QString kAna = QStringLiteral("52998224725");
const QString kBruno = QStringLiteral("11144477735");
const QString kCnpjAlfa = QStringLiteral("12ABC34501DE35");

QDateTime brasilia(int dia, int hora, int minuto, int segundo = 0)
{
    return QDateTime(QDate(2024, 5, dia), QTime(hora, minuto, segundo), Qt::OffsetFromUTC,
                     -3 * 3600);
}

QString brancos(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

// The records of the legal punch file besides the header and the punches, the trailer's
// counts, and the documents the file identifies people and companies by.
class TstLeiauteAfd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each record written out by hand from its layout: the fields, their widths and their
    // order, and the CRC where the type has one.
    void registros_data()
    {
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QString>("esperado"); // without the CRC
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<QString>("crc");          // empty: the type has none
        QTest::addColumn<QString>("crcConhecido"); // computed elsewhere; empty when not known

        const QString dh = QStringLiteral("2024-05-06T08:07:00-0300");
        QTest::newRow("type 2, alphanumeric CNPJ")
            << LeiauteAfd::empresa(1, brasilia(6, 8, 7, 45), kAna, QStringLiteral("1"), kCnpjAlfa,
                                   QString(), QStringLiteral("PADARIA SÃO JOÃO"),
                                   QStringLiteral("RUA DAS FLORES 10"))
            << QStringLiteral("000000001") + QLatin1Char('2') + dh + kAna + brancos(3) +
                   QLatin1Char('1') + kCnpjAlfa + brancos(14) + QStringLiteral("PADARIA SÃO JOÃO") +
                   brancos(150 - 16) + QStringLiteral("RUA DAS FLORES 10") + brancos(100 - 17)
            << LeiauteAfd::kTamanhoEmpresa << "crc"
            << "";
        QTest::newRow("type 2, employer by CPF with CAEPF")
            << LeiauteAfd::empresa(7, brasilia(6, 8, 7), kAna, QStringLiteral("2"), kBruno,
                                   QStringLiteral("12345678901234"), QStringLiteral("ANA"),
                                   QString())
            << QStringLiteral("000000007") + QLatin1Char('2') + dh + kAna + brancos(3) +
                   QLatin1Char('2') + kBruno + brancos(3) + QStringLiteral("12345678901234") +
                   QStringLiteral("ANA") + brancos(147) + brancos(100)
            << LeiauteAfd::kTamanhoEmpresa << "crc"
            << "";
        QTest::newRow("type 4") << LeiauteAfd::ajusteRelogio(3, brasilia(6, 8, 7, 59),
                                                             brasilia(6, 8, 9, 1), kAna)
                                << QStringLiteral("000000003") + QLatin1Char('4') + dh +
                                       QStringLiteral("2024-05-06T08:09:00-0300") + kAna
                                << LeiauteAfd::kTamanhoAjusteRelogio << "crc"
                                << "05EA";
        QTest::newRow("type 5, inclusion")
            << LeiauteAfd::funcionario(2, brasilia(6, 8, 7), LeiauteAfd::Operacao::Inclusao, kBruno,
                                       QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("N"), kAna)
            << QStringLiteral("000000002") + QLatin1Char('5') + dh + QLatin1Char('I') + kBruno +
                   QLatin1Char(' ') + QStringLiteral("JOSÉ DA SILVA") + brancos(52 - 13) +
                   QStringLiteral("N   ") + kAna
            << LeiauteAfd::kTamanhoFuncionario << "crc"
            << "F9A8";
        QTest::newRow("type 5, exclusion, name longer than its field")
            << LeiauteAfd::funcionario(12, brasilia(6, 8, 7), LeiauteAfd::Operacao::Exclusao,
                                       kBruno, QString(60, QLatin1Char('X')), QStringLiteral("S"),
                                       kAna)
            << QStringLiteral("000000012") + QLatin1Char('5') + dh + QLatin1Char('E') + kBruno +
                   QLatin1Char(' ') + QString(52, QLatin1Char('X')) + QStringLiteral("S   ") + kAna
            << LeiauteAfd::kTamanhoFuncionario << "crc"
            << "";
        QTest::newRow("type 5, change")
            << LeiauteAfd::funcionario(4, brasilia(6, 8, 7), LeiauteAfd::Operacao::Alteracao,
                                       kBruno, QStringLiteral("JOSÉ"), QString(), kAna)
            << QStringLiteral("000000004") + QLatin1Char('5') + dh + QLatin1Char('A') + kBruno +
                   QLatin1Char(' ') + QStringLiteral("JOSÉ") + brancos(48) + brancos(4) + kAna
            << LeiauteAfd::kTamanhoFuncionario << "crc"
            << "";
        QTest::newRow("type 6, power restored")
            << LeiauteAfd::evento(5, brasilia(6, 8, 7), LeiauteAfd::Evento::EnergiaRestabelecida)
            << QStringLiteral("000000005") + QLatin1Char('6') + dh + QStringLiteral("02")
            << LeiauteAfd::kTamanhoEvento << ""
            << "";
        QTest::newRow("type 6, service available")
            << LeiauteAfd::evento(6, brasilia(6, 8, 7), LeiauteAfd::Evento::ServicoDisponivel)
            << QStringLiteral("000000006") + QLatin1Char('6') + dh + QStringLiteral("07")
            << LeiauteAfd::kTamanhoEvento << ""
            << "";
        QTest::newRow("type 6, service unavailable")
            << LeiauteAfd::evento(123456789, brasilia(6, 8, 7),
                                  LeiauteAfd::Evento::ServicoIndisponivel)
            << QStringLiteral("123456789") + QLatin1Char('6') + dh + QStringLiteral("08")
            << LeiauteAfd::kTamanhoEvento << ""
            << "";
    }
    void registros()
    {
        QFETCH(QString, registro);
        QFETCH(QString, esperado);
        QFETCH(int, tamanho);
        QFETCH(QString, crc);
        QFETCH(QString, crcConhecido);
        QCOMPARE(registro.size(), tamanho);
        if (crc.isEmpty()) {
            QCOMPARE(registro, esperado);
            return;
        }
        QCOMPARE(registro.left(tamanho - 4), esperado);
        QCOMPARE(registro.right(4),
                 LeiauteAfd::textoCrc(LeiauteAfd::crc16Kermit(esperado.toLatin1())));
        if (!crcConhecido.isEmpty())
            QCOMPARE(registro.right(4), crcConhecido);
    }

    void trailer_data()
    {
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QString>("esperado");
        LeiauteAfd::Contagens c;
        c.empresa = 2;
        c.ajustesRelogio = 3;
        c.funcionarios = 45;
        c.eventos = 6;
        c.marcacoes = 123456789;
        QTest::newRow("every count") << LeiauteAfd::trailer(c)
                                     << "999999999000000002000000000000000003000000045"
                                        "0000000061234567899";
        QTest::newRow("no records") << LeiauteAfd::trailer(LeiauteAfd::Contagens{})
                                    << "999999999" + QString(54, QLatin1Char('0')) + "9";
        QTest::newRow("punches only")
            << LeiauteAfd::trailer(3)
            << "999999999" + QString(45, QLatin1Char('0')) + "000000003" + "9";
    }
    void trailer()
    {
        QFETCH(QString, registro);
        QFETCH(QString, esperado);
        QCOMPARE(registro.size(), LeiauteAfd::kTamanhoTrailer);
        QCOMPARE(registro, esperado);
    }

    // The check digits of the alphanumeric CNPJ take each character's code minus 48 with the
    // weights of the all-digit CNPJ; the valid values here were computed by that rule.
    void cnpj_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<bool>("valido");
        QTest::newRow("all digits") << "11222333000181" << true;
        QTest::newRow("all digits, wrong digit") << "11222333000182" << false;
        QTest::newRow("all digits, all equal") << "00000000000000" << false;
        QTest::newRow("all digits, first check digit from a remainder below 2")
            << "00000000000191" << true;
        QTest::newRow("published example") << "12ABC34501DE35" << true;
        QTest::newRow("published example, wrong digits") << "12ABC34501DE00" << false;
        QTest::newRow("published example, digits swapped") << "12ABC34501DE53" << false;
        QTest::newRow("letters in the branch only") << "00000000E08G12" << true;
        QTest::newRow("letters only") << "ABCDEFGHIJKL80" << true;
        QTest::newRow("letters and digits") << "A1B2C3D4E5F668" << true;
        QTest::newRow("letter changed") << "A1B2C3D4E5G668" << false;
        QTest::newRow("small letters") << "12abc34501de35" << false;
        QTest::newRow("letter among the check digits") << "12ABC34501DE3A" << false;
        QTest::newRow("other character") << "12ABC34501D#35" << false;
        QTest::newRow("accented letter") << "12ABC34501DÉ35" << false;
        QTest::newRow("punctuated") << "12.ABC.345/01DE-35" << false;
        QTest::newRow("too short") << "12ABC34501D35" << false;
        QTest::newRow("too long") << "12ABC34501DE350" << false;
        QTest::newRow("empty") << "" << false;
    }
    void cnpj()
    {
        QFETCH(QString, cnpj);
        QFETCH(bool, valido);
        QCOMPARE(Documentos::cnpjValido(cnpj), valido);
        // No CNPJ of fourteen characters is a CPF.
        QVERIFY(!Documentos::cpfValido(cnpj));
    }

    void semPontuacao_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("documento");
        QTest::newRow("alphanumeric CNPJ") << "12.abc.345/01De-35"
                                           << "12ABC34501DE35";
        QTest::newRow("CNPJ") << " 11.222.333/0001-81 "
                              << "11222333000181";
        QTest::newRow("CPF") << "529.982.247-25"
                             << "52998224725";
        QTest::newRow("stray character kept") << "12.ABC.345/01DE-3_5"
                                              << "12ABC34501DE3_5";
    }
    void semPontuacao()
    {
        QFETCH(QString, texto);
        QFETCH(QString, documento);
        QCOMPARE(Documentos::semPontuacao(texto), documento);
    }

    void registroInpi_data()
    {
        QTest::addColumn<QString>("registro");
        QTest::addColumn<bool>("valido");
        QTest::newRow("17 digits") << "51202300123450001" << true;
        QTest::newRow("16 digits") << "5120230012345000" << false;
        QTest::newRow("18 digits") << "512023001234500012" << false;
        QTest::newRow("as printed on the certificate") << "BR512023001234-5" << false;
        QTest::newRow("blanks") << "5120230012345000 " << false;
        QTest::newRow("empty") << "" << false;
    }
    void registroInpi()
    {
        QFETCH(QString, registro);
        QFETCH(bool, valido);
        QCOMPARE(Documentos::registroInpiValido(registro), valido);
    }
};

QTEST_MAIN(TstLeiauteAfd)
#include "tst_leiauteafd.moc"
