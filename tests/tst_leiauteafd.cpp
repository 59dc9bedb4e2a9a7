/*
 * Exercises the fixed-width record writers in LeiauteAfd, the document checks in Documentos and
 * the ConfereAfd file checker through Qt Test data-driven slots. The helpers in the anonymous
 * namespace build one good file of thirteen lines covering every record type. They then copy it
 * with a single line edited or removed, and re-sign edited records with novoCrc when only one
 * other problem should show. Each conferente row pairs such a file with the exact, ordered list of
 * messages ConfereAfd::confere must return, so an extra message fails a row that should stay
 * clean. Every helper call rebuilds the lines from scratch, so rows never share edits.
 */
#include "common/Documentos.h"
#include "regras/LeiauteAfd.h"
#include "tests/apoio/ConfereAfd.h"

#include <QtTest>

#include <functional>

namespace {

// Both are CPFs the checker accepts, as the clean row shows; kAna in punctuated form is also the
// CPF row of semPontuacao_data.
const QString kAna = QStringLiteral("52998224725");
const QString kBruno = QStringLiteral("11144477735");
// The same value as the 'published example' row of cnpj_data, a valid alphanumeric CNPJ.
const QString kCnpjAlfa = QStringLiteral("12ABC34501DE35");

QDateTime brasilia(int dia, int hora, int minuto, int segundo = 0)
{
    // The offset is fixed at UTC-3 (-10800 seconds) so the written moment ends in -0300 whatever
    // the machine's zone; every date falls in May 2024.
    return QDateTime(QDate(2024, 5, dia), QTime(hora, minuto, segundo), Qt::OffsetFromUTC,
                     -3 * 3600);
}

QString brancos(int n)
{
    // Padding for the fixed-width text fields, which the writers fill with blanks to the right of
    // the value.
    return QString(n, QLatin1Char(' '));
}

// A file with every record type a program-based register writes, from the layout functions:
// employer, employee inclusion, service available, punch, clock adjustment, employee change,
// punch, service unavailable, employee exclusion, employer change.
QList<QByteArray> linhasBoas()
{
    using namespace LeiauteAfd;
    // The header's identification; its seventeen-digit value has the form registroInpi_data
    // accepts and is what the 'INPI registration with letters' row overwrites in place.
    const Identificacao id{QStringLiteral("1"),
                           kCnpjAlfa,
                           QString(),
                           QStringLiteral("PADARIA SÃO JOÃO"),
                           QStringLiteral("51202300123450001"),
                           QStringLiteral("1"),
                           QStringLiteral("11444777000161")};
    // The first punch has NSR 4 and is hashed against an empty previous hash, which starts the
    // chain; the second, NSR 7, is chained to hash1, so a later row can break that link by
    // rehashing it against an empty one.
    const QString campos1 = camposMarcacao(4, brasilia(6, 8, 0), kBruno);
    const QString hash1 = hashMarcacao(campos1, QString());
    const QString campos2 = camposMarcacao(7, brasilia(7, 12, 0), kBruno);
    // The counts must match the list below: type 2 at NSR 1 and 10, type 4 at 5, type 5 at 2, 6
    // and 9, type 6 at 3 and 8, and the two punches; any mismatch is reported at the trailer's
    // line.
    Contagens contagens;
    contagens.empresa = 2;
    contagens.ajustesRelogio = 1;
    contagens.funcionarios = 3;
    contagens.eventos = 2;
    contagens.marcacoes = 2;
    // Index i is line i + 1 of the file, the number the checker's messages give; NSR 1 to 10 sit
    // at indices 1 to 10, between the header at 0 and the trailer and signature line at 11 and 12.
    const QStringList linhas{
        cabecalho(id, QDate(2024, 5, 6), QDate(2024, 5, 7), brasilia(8, 9, 0)),
        empresa(1, brasilia(6, 7, 0), kAna, QStringLiteral("1"), kCnpjAlfa, QString(),
                QStringLiteral("PADARIA SÃO JOÃO"), QStringLiteral("RUA DAS FLORES 10")),
        funcionario(2, brasilia(6, 7, 10), Operacao::Inclusao, kBruno,
                    QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("N"), kAna),
        evento(3, brasilia(6, 7, 20), Evento::ServicoDisponivel),
        marcacao(campos1, hash1),
        ajusteRelogio(5, brasilia(6, 9, 0), brasilia(6, 9, 1), kAna),
        funcionario(6, brasilia(6, 10, 0), Operacao::Alteracao, kBruno,
                    QStringLiteral("JOSÉ DA SILVA SANTOS"), QStringLiteral("S"), kAna),
        marcacao(campos2, hashMarcacao(campos2, hash1)),
        evento(8, brasilia(7, 18, 0), Evento::ServicoIndisponivel),
        funcionario(9, brasilia(7, 18, 5), Operacao::Exclusao, kBruno,
                    QStringLiteral("JOSÉ DA SILVA SANTOS"), QStringLiteral("N"), kAna),
        empresa(10, brasilia(7, 18, 10), kAna, QStringLiteral("1"), kCnpjAlfa, QString(),
                QStringLiteral("PADARIA SÃO JOÃO LTDA"), QStringLiteral("RUA DAS FLORES 12")),
        trailer(contagens),
        assinaturaSeparada(),
    };
    // Latin-1 keeps each accented letter to one byte, so byte indices and lengths match the
    // layout's character positions.
    QList<QByteArray> r;
    for (const QString &l : linhas)
        r << l.toLatin1();
    return r;
}

// The lines joined with CR LF; the line of index `semCr` ends in LF alone.
QByteArray junta(const QList<QByteArray> &linhas, qsizetype semCr = -1)
{
    // The default of -1 matches no index, so every line, the last included, ends in CR LF.
    QByteArray r;
    for (qsizetype i = 0; i < linhas.size(); ++i)
        r += linhas.at(i) + (i == semCr ? "\n" : "\r\n");
    return r;
}

// The record with its CRC computed again after an edit.
QByteArray novoCrc(QByteArray linha)
{
    // The CRC is the record's last four characters and is recomputed over everything before them,
    // so an edited field leaves the record self-consistent and only the edit's own problem is
    // reported; type 6 and trailer edits skip this since those records carry no CRC.
    linha.chop(4);
    return linha + LeiauteAfd::textoCrc(LeiauteAfd::crc16Kermit(linha)).toLatin1();
}

// The lines with one of them edited.
QList<QByteArray> editada(qsizetype indice, const std::function<void(QByteArray &)> &edicao)
{
    // A fresh copy each call, so one row's edit never leaks into another; indices are those of
    // linhasBoas.
    QList<QByteArray> linhas = linhasBoas();
    edicao(linhas[indice]);
    return linhas;
}

QList<QByteArray> sem(qsizetype indice)
{
    // Later lines keep their NSRs, so removal leaves a gap the checker reports, and every later
    // line number drops by one.
    QList<QByteArray> linhas = linhasBoas();
    linhas.removeAt(indice);
    return linhas;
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

        // Seconds are written as 00 and dropped, not rounded: rows pass 08:07:45, 08:07:59 and
        // 08:09:01, yet expect 08:07:00 and 08:09:00.
        const QString dh = QStringLiteral("2024-05-06T08:07:00-0300");
        // Type 2 as built here: NSR 9, type 1, moment 24, responsible CPF padded to 14, identifier
        // type 1, CNPJ/CPF 14, CAEPF 14, name 150, address 100, then a 4-character CRC:
        // 9+1+24+14+1+14+14+150+100+4 = 331.
        QTest::newRow("type 2, alphanumeric CNPJ")
            << LeiauteAfd::empresa(1, brasilia(6, 8, 7, 45), kAna, QStringLiteral("1"), kCnpjAlfa,
                                   QString(), QStringLiteral("PADARIA SÃO JOÃO"),
                                   QStringLiteral("RUA DAS FLORES 10"))
            << QStringLiteral("000000001") + QLatin1Char('2') + dh + kAna + brancos(3) +
                   QLatin1Char('1') + kCnpjAlfa + brancos(14) + QStringLiteral("PADARIA SÃO JOÃO") +
                   brancos(150 - 16) + QStringLiteral("RUA DAS FLORES 10") + brancos(100 - 17)
            << LeiauteAfd::kTamanhoEmpresa << "crc"
            << "";
        // With identifier type '2' the CPF takes the CNPJ field, left-aligned with three blanks,
        // and the CAEPF fills its own field; an empty address becomes 100 blanks.
        QTest::newRow("type 2, employer by CPF with CAEPF")
            << LeiauteAfd::empresa(7, brasilia(6, 8, 7), kAna, QStringLiteral("2"), kBruno,
                                   QStringLiteral("12345678901234"), QStringLiteral("ANA"),
                                   QString())
            << QStringLiteral("000000007") + QLatin1Char('2') + dh + kAna + brancos(3) +
                   QLatin1Char('2') + kBruno + brancos(3) + QStringLiteral("12345678901234") +
                   QStringLiteral("ANA") + brancos(147) + brancos(100)
            << LeiauteAfd::kTamanhoEmpresa << "crc"
            << "";
        // Type 4 holds the two moments in the order passed and the responsible CPF unpadded:
        // 9+1+24+24+11 = 69 characters before the CRC; "05EA" pins the CRC to a value not computed
        // by crc16Kermit.
        QTest::newRow("type 4") << LeiauteAfd::ajusteRelogio(3, brasilia(6, 8, 7, 59),
                                                             brasilia(6, 8, 9, 1), kAna)
                                << QStringLiteral("000000003") + QLatin1Char('4') + dh +
                                       QStringLiteral("2024-05-06T08:09:00-0300") + kAna
                                << LeiauteAfd::kTamanhoAjusteRelogio << "crc"
                                << "05EA";
        // Type 5: operation letter, employee CPF left-aligned in 12, name in 52, the flag
        // left-aligned in 4, responsible CPF: 9+1+24+1+12+52+4+11 = 114, 118 with the CRC, the
        // length the 'record cut short' row quotes.
        QTest::newRow("type 5, inclusion")
            << LeiauteAfd::funcionario(2, brasilia(6, 8, 7), LeiauteAfd::Operacao::Inclusao, kBruno,
                                       QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("N"), kAna)
            << QStringLiteral("000000002") + QLatin1Char('5') + dh + QLatin1Char('I') + kBruno +
                   QLatin1Char(' ') + QStringLiteral("JOSÉ DA SILVA") + brancos(52 - 13) +
                   QStringLiteral("N   ") + kAna
            << LeiauteAfd::kTamanhoFuncionario << "crc"
            << "F9A8";
        // A 60-character name is cut to its first 52 rather than refused, so the record keeps its
        // width.
        QTest::newRow("type 5, exclusion, name longer than its field")
            << LeiauteAfd::funcionario(12, brasilia(6, 8, 7), LeiauteAfd::Operacao::Exclusao,
                                       kBruno, QString(60, QLatin1Char('X')), QStringLiteral("S"),
                                       kAna)
            << QStringLiteral("000000012") + QLatin1Char('5') + dh + QLatin1Char('E') + kBruno +
                   QLatin1Char(' ') + QString(52, QLatin1Char('X')) + QStringLiteral("S   ") + kAna
            << LeiauteAfd::kTamanhoFuncionario << "crc"
            << "";
        // An empty flag becomes four blanks.
        QTest::newRow("type 5, change")
            << LeiauteAfd::funcionario(4, brasilia(6, 8, 7), LeiauteAfd::Operacao::Alteracao,
                                       kBruno, QStringLiteral("JOSÉ"), QString(), kAna)
            << QStringLiteral("000000004") + QLatin1Char('5') + dh + QLatin1Char('A') + kBruno +
                   QLatin1Char(' ') + QStringLiteral("JOSÉ") + brancos(48) + brancos(4) + kAna
            << LeiauteAfd::kTamanhoFuncionario << "crc"
            << "";
        // Type 6 is NSR, type, moment and a two-digit event code, 36 characters with no CRC, so
        // these rows leave the crc column empty and compare the whole record.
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
        // The largest nine-digit NSR fills the field with no leading zeros.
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
        // Width first, so a wrong length fails plainly before any content comparison.
        QCOMPARE(registro.size(), tamanho);
        if (crc.isEmpty()) {
            QCOMPARE(registro, esperado);
            return;
        }
        // Checking the CRC only against crc16Kermit of the expected body would pass even with a
        // wrong CRC routine, so rows with a known value pin it as well.
        QCOMPARE(registro.left(tamanho - 4), esperado);
        QCOMPARE(registro.right(4),
                 LeiauteAfd::textoCrc(LeiauteAfd::crc16Kermit(esperado.toLatin1())));
        if (!crcConhecido.isEmpty())
            QCOMPARE(registro.right(4), crcConhecido);
    }

    // What the journal keeps of a record of types 2, 4, 5 and 6 (its fields after the number
    // and type) gives the very record back, under any number, with its CRC.
    void dadosDoRegistro()
    {
        int vistos = 0;
        for (const QByteArray &linha : linhasBoas()) {
            const QString registro = QString::fromLatin1(linha);
            // Index 9 follows the nine-digit NSR; lines whose character there is not 2, 4, 5 or 6,
            // the trailer among them, are skipped.
            const QChar tipo = registro.at(9);
            if (!QStringLiteral("2456").contains(tipo))
                continue;
            ++vistos;
            const QString dados = LeiauteAfd::dadosDoRegistro(registro);
            // The kept fields must be as long as the type's data length, and registro must rebuild
            // the same line, CRC included, from the NSR and those fields.
            QCOMPARE(dados.size(), LeiauteAfd::tamanhoDosDados(tipo));
            const qint64 nsr = registro.left(9).toLongLong();
            QCOMPARE(LeiauteAfd::registro(nsr, tipo, dados), registro);
        }
        // Two type 2, one type 4, three type 5 and two type 6 records in linhasBoas make eight, so
        // skipping any fails here.
        QCOMPARE(vistos, 8);
        // Punches have no data length here; -1 is the answer for type 7.
        QCOMPARE(LeiauteAfd::tamanhoDosDados(u'7'), -1);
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
        // Trailer: nine 9s, six nine-digit counts for types 2, 3, 4, 5, 6 and 7, then a final 9,
        // 9+54+1 = 64 characters; here 2, 0, 3, 45, 6 and 123456789, the type 3 slot staying zero.
        QTest::newRow("every count") << LeiauteAfd::trailer(c)
                                     << "999999999000000002000000000000000003000000045"
                                        "0000000061234567899";
        QTest::newRow("no records") << LeiauteAfd::trailer(LeiauteAfd::Contagens{})
                                    << "999999999" + QString(54, QLatin1Char('0')) + "9";
        // The overload taking one number fills only the punch slot, the last of the six.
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
        // A string of one repeated digit is expected to be refused before any check-digit
        // arithmetic could accept it.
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
        // Lowercase letters are refused here; semPontuacao is what uppercases them.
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
        // Dots, slash, hyphen and surrounding blanks are dropped and letters uppercased; any other
        // character, such as '_', stays, so it still fails validation afterwards.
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
        // Only exactly seventeen digits pass: a trailing blank, a letter prefix or a hyphen each
        // fail.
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

    // The checker's own table: every layout's fields follow one another without gap or
    // overlap and fill the record.
    void tabelaDoConferente()
    {
        for (const ConfereAfd::Leiaute &l : ConfereAfd::leiautes()) {
            // Positions are 1-based: each field must start where the previous one ended, so
            // proximo - 1 is the last position used and must equal the record length; QVERIFY2
            // names the field that breaks the run.
            int proximo = 1;
            for (const ConfereAfd::Campo &c : l.campos) {
                QVERIFY2(c.inicio == proximo, c.nome);
                proximo += c.tamanho;
            }
            QCOMPARE(proximo - 1, l.tamanho);
        }
        // 0x2189 is the standard CRC-16/KERMIT check value for "123456789", pinning the checker's
        // own routine apart from LeiauteAfd's.
        QCOMPARE(ConfereAfd::crc16Kermit("123456789"), quint16(0x2189));
    }

    // A good file holds; each broken variant yields exactly the problems it has, in order.
    void conferente_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QStringList>("esperados");
        // Messages tied to a line start with "line N: ", N counting from 1; file-wide ones such as
        // "no trailer" have no prefix.
        const auto linha = [](int n, const char *texto) {
            return QStringLiteral("line %1: %2").arg(n).arg(QString::fromUtf8(texto));
        };
        // The clean file must yield no message at all, so a check that misfires on valid records
        // fails this row.
        QTest::newRow("every record type") << junta(linhasBoas()) << QStringList();
        QTest::newRow("empty file") << QByteArray() << QStringList{"the file is empty"};

        // Lines and bytes.
        QTest::newRow("LF alone") << junta(linhasBoas(), 3)
                                  << QStringList{linha(4, "does not end in CR LF")};
        QTest::newRow("no line end at the end")
            << junta(linhasBoas()).chopped(2) << QStringList{linha(13, "does not end in CR LF")};
        QList<QByteArray> comBranca = linhasBoas();
        // A blank line is reported once; the lines after it, though shifted, raise no NSR or other
        // problem.
        comBranca.insert(3, QByteArray());
        QTest::newRow("blank line") << junta(comBranca) << QStringList{linha(4, "blank line")};
        QTest::newRow("UTF-8 company name") << junta(editada(1, [](QByteArray &l) {
            // Turns each Latin-1 Ã (0xC3) into the UTF-8 pair 0xC3 0x83; the first 0x83 lands at
            // index 87, position 88, inside the name field that starts at index 77.
            l.replace("\xc3", "\xc3\x83");
            // Keep the length: the name's blanks absorb the extra bytes.
            l.remove(226, 2);
            l = novoCrc(l);
        })) << QStringList{linha(2, "byte 0x83 at position 88 is not ISO-8859-1 text")};
        QTest::newRow("tab in a name") << junta(editada(2, [](QByteArray &l) {
            // The employee name starts at index 47, so index 51 is its fifth character, reported
            // as position 52.
            l[51] = '\t';
            l = novoCrc(l);
        })) << QStringList{linha(3, "byte 0x09 at position 52 is not ISO-8859-1 text")};
        QTest::newRow("record cut short") << junta(editada(2, [](QByteArray &l) {
            // Index 98 is the last blank of the name field; only the length is reported, not the
            // fields shifted after the cut.
            l.remove(98, 1);
            l = novoCrc(l);
        })) << QStringList{linha(3, "length 117, a record of type 5 has 118")};

        // Types and numbering.
        QTest::newRow("unknown record type")
            << junta(editada(3, [](QByteArray &l) { l[9] = '8'; }))
            << QStringList{linha(4, "unknown record type '8'"),
                           linha(12, "the trailer counts 2 records of type 6, the file has 1")};
        // Type 3 is refused yet still counted: the trailer's type 3 slot holds 0 against the one
        // found.
        QTest::newRow("record type 3")
            << junta(editada(3, [](QByteArray &l) { l[9] = '3'; }))
            << QStringList{linha(4, "record type 3 is not one of a program-based register"),
                           linha(12, "the trailer counts 0 records of type 3, the file has 1"),
                           linha(12, "the trailer counts 2 records of type 6, the file has 1")};
        QTest::newRow("record left out")
            << junta(sem(8))
            << QStringList{linha(9, "NSR 9 where 8 was expected"),
                           linha(11, "the trailer counts 2 records of type 6, the file has 1")};
        QTest::newRow("punch left out")
            << junta(sem(7))
            << QStringList{linha(8, "NSR 8 where 7 was expected"),
                           linha(11, "the trailer counts 2 records of type 7, the file has 1")};
        QTest::newRow("NSR repeated")
            << junta(editada(8, [](QByteArray &l) { l.replace(0, 9, "000000007"); }))
            << QStringList{linha(9, "NSR 7 where 8 was expected"),
                           linha(10, "NSR 9 where 8 was expected")};
        // A type 6 record, so no CRC is affected; only the unreadable NSR is reported.
        QTest::newRow("NSR not numeric") << junta(editada(3, [](QByteArray &l) { l[8] = 'X'; }))
                                         << QStringList{linha(4, "NSR '00000000X' is not numeric")};
        QTest::newRow("header NSR") << junta(editada(0, [](QByteArray &l) {
            // novoCrc keeps the header's CRC valid, so only the NSR value is reported.
            l[8] = '1';
            l = novoCrc(l);
        })) << QStringList{linha(1, "NSR '000000001' is not an allowed value")};

        // Check codes and the hash chain.
        const QList<std::pair<qsizetype, qsizetype>> crcs{{0, 40}, {1, 230}, {5, 25}, {2, 50}};
        for (const auto &[indice, posicao] : crcs) {
            // Another digit for a digit, keeping the field valid; a letter otherwise.
            const QList<QByteArray> linhas = editada(indice, [p = posicao](QByteArray &l) {
                const char c = l.at(p);
                // A digit moves to the next one, '9' wrapping to '0', so numeric fields stay
                // valid; text fields get 'Z'.
                l[p] = (c >= '0' && c <= '9') ? char('0' + (c - '0' + 1) % 10) : 'Z';
            });
            // The row name takes the edited line's type character, for example 'CRC of type 2'.
            QTest::addRow("CRC of type %c", linhas.at(indice).at(9))
                << junta(linhas)
                << QStringList{linha(int(indice) + 1, "CRC '") +
                               QString::fromLatin1(linhasBoas().at(indice).right(4)) +
                               QStringLiteral("' is not the record's CRC")};
        }
        QTest::newRow("punch edited")
            << junta(editada(4, [](QByteArray &l) { l.replace(34, 11, kAna.toLatin1()); }))
            << QStringList{linha(5, "the hash does not follow from the punch's fields and the "
                                    "previous punch's hash")};
        QTest::newRow("punch hashed without its predecessor")
            << junta(editada(7,
                             [](QByteArray &l) {
                                 // The first 73 characters are the punch's fields; rehashing them
                                 // against an empty hash cuts the second punch's dependence on
                                 // hash1.
                                 l = l.left(73) + LeiauteAfd::hashMarcacao(
                                                      QString::fromLatin1(l.left(73)), QString())
                                                      .toLatin1();
                             }))
            << QStringList{linha(8, "the hash does not follow from the punch's fields and the "
                                    "previous punch's hash")};

        // Field contents.
        QTest::newRow("event not of this register")
            << junta(editada(3, [](QByteArray &l) { l.replace(34, 2, "05"); }))
            << QStringList{linha(4, "event '05' is not an allowed value")};
        QTest::newRow("operation not I, A or E") << junta(editada(2, [](QByteArray &l) {
            // Index 34 is the type 5 operation letter, right after the moment.
            l[34] = 'X';
            l = novoCrc(l);
        })) << QStringList{linha(3, "operation 'X' is not an allowed value")};
        QTest::newRow("CPF check digit")
            << junta(editada(5,
                             [](QByteArray &l) {
                                 // Index 68 is the last digit of the responsible CPF in the type 4
                                 // record.
                                 l[68] = '6';
                                 l = novoCrc(l);
                             }))
            << QStringList{linha(6, "CPF of the person responsible '52998224726' is not a valid "
                                    "CPF followed by blanks")};
        QTest::newRow("CPF right-aligned")
            << junta(editada(2,
                             [](QByteArray &l) {
                                 // The CPF shifted one place right in its 12-character field
                                 // fails: a valid CPF must start the field, then blanks.
                                 l.replace(35, 12, " 11144477735");
                                 l = novoCrc(l);
                             }))
            << QStringList{linha(3, "employee CPF ' 11144477735' is not a valid CPF followed "
                                    "by blanks")};
        QTest::newRow("employer CNPJ check digit")
            << junta(editada(1,
                             [](QByteArray &l) {
                                 // Index 62 is the last character of the CNPJ field, indices 49 to
                                 // 62; the message names the identifier type the value is judged
                                 // by.
                                 l[62] = '6';
                                 l = novoCrc(l);
                             }))
            << QStringList{linha(2, "employer CNPJ/CPF '12ABC34501DE36' is not a valid CNPJ/CPF "
                                    "for identifier type '1'")};
        QTest::newRow("seconds not 00")
            << junta(editada(3, [](QByteArray &l) { l.replace(27, 2, "30"); }))
            << QStringList{linha(4, "moment '2024-05-06T07:20:30-0300' is not a date and time")};
        QTest::newRow("INPI registration with letters") << junta(editada(0, [](QByteArray &l) {
            // The 17 characters from index 189 are the header's INPI registration; letters and
            // blanks make it non-numeric.
            l.replace(189, 17, "BR512023000001   ");
            l = novoCrc(l);
        })) << QStringList{linha(1, "INPI registration 'BR512023000001   ' is not numeric")};
        // Every record type's own date counts, not only the punches'.
        QTest::newRow("records outside the period")
            << junta(editada(0,
                             [](QByteArray &l) {
                                 l.replace(216, 10, "2024-05-06");
                                 l = novoCrc(l);
                             }))
            << QStringList{linha(8, "record of type 7 on 2024-05-07, outside the file's period"),
                           linha(9, "record of type 6 on 2024-05-07, outside the file's period"),
                           linha(10, "record of type 5 on 2024-05-07, outside the file's period"),
                           linha(11, "record of type 2 on 2024-05-07, outside the file's period")};

        // Trailer and signature.
        QTest::newRow("trailer count")
            << junta(editada(11, [](QByteArray &l) { l[44] = '4'; }))
            << QStringList{linha(12, "the trailer counts 4 records of type 5, the file has 3")};
        // A missing trailer gives one file-wide message and nothing about the signature line now
        // following the last record.
        QTest::newRow("no trailer") << junta(sem(11)) << QStringList{"no trailer"};
        QTest::newRow("no signature line")
            << junta(sem(12)) << QStringList{"no signature line after the trailer"};
        QTest::newRow("signature line altered")
            << junta(editada(12, [](QByteArray &l) { l[32] = 'X'; }))
            << QStringList{linha(13, "signature 'ASSINATURA_DIGITAL_EM_ARQUIVO_P7X' is not an "
                                     "allowed value")};
        // Any line after the signature line is reported at its own line number.
        QTest::newRow("line after the signature")
            << junta(linhasBoas()) + "X\r\n"
            << QStringList{linha(14, "after the signature line")};
    }
    void conferente()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(QStringList, esperados);
        const QStringList problemas = ConfereAfd::confere(arquivo);
        // The joined list is the failure text, so a failing row shows every message the checker
        // returned.
        const QByteArray lista = problemas.join(QLatin1Char('\n')).toUtf8();
        // The count must match exactly, but each message need only start with its expected text,
        // so details after it can change.
        QVERIFY2(problemas.size() == esperados.size(), lista.constData());
        for (qsizetype i = 0; i < problemas.size(); ++i)
            QVERIFY2(problemas.at(i).startsWith(esperados.at(i)), lista.constData());
    }

    // A file of a period starts at a later number; the first punch's hash is checked against
    // the hash it is chained to when that is known.
    void conferentePeriodo()
    {
        QList<QByteArray> linhas = linhasBoas();
        const QByteArray hashAnterior(64, 'a');
        // Drops the employer, employee inclusion and first event, so the file starts at NSR 4 with
        // the first punch.
        linhas.remove(1, 3);
        LeiauteAfd::Contagens c;
        c.empresa = 1;
        c.ajustesRelogio = 1;
        c.funcionarios = 2;
        c.eventos = 1;
        c.marcacoes = 2;
        // The trailer sits before the signature and is rebuilt for what remains: one type 2, one
        // type 4, two type 5, one type 6 and two punches.
        linhas[linhas.size() - 2] = LeiauteAfd::trailer(c).toLatin1();
        const QByteArray arquivo = junta(linhas);
        QCOMPARE(ConfereAfd::confere(arquivo), QStringList{"line 2: NSR 4 where 1 was expected"});
        ConfereAfd::Opcoes opcoes;
        opcoes.primeiroNsr = 4;
        // With primeiroNsr 4 the file passes, and the first punch, hashed against an empty hash,
        // is accepted while no previous hash is given.
        QCOMPARE(ConfereAfd::confere(arquivo, opcoes), QStringList());
        opcoes.hashAnterior = hashAnterior;
        // A 64-character previous hash the first punch was not chained to makes its hash fail.
        QCOMPARE(ConfereAfd::confere(arquivo, opcoes),
                 QStringList{"line 2: the hash does not follow from the punch's fields and the "
                             "previous punch's hash"});
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TstLeiauteAfd)
#include "tst_leiauteafd.moc"
