/*
 * Checks a file of fixed-width records against a table of layouts, one per record type, and
 * reports each problem as a text naming its line. confere splits the bytes into CR LF lines, takes
 * the first as the header, looks for the trailer from the end and for the signature line after it,
 * then walks the records between them. Each line of the right length has its fields checked by
 * problemaCampo, which uses the field's type and, for CNPJ/CPF and CRC, the rest of the line.
 * Across records it follows the running NSR, the header's period, the SHA-256 chain of type 7
 * records and, last, the trailer's counts.
 */
#include "tests/apoio/ConfereAfd.h"

#include "common/Documentos.h"

#include <QCryptographicHash>
#include <QDate>
#include <QMap>
#include <QRegularExpression>

namespace ConfereAfd {

// The table is built once, on the first call, and lives to the end of the program, so pointers
// into it stay valid.
const QList<Leiaute> &leiautes()
{
    // Positions and widths as the layout gives them. The CPF fields differ in width by
    // type: 14 for the person responsible in type 2, 11 in types 4 and 5, 12 for the
    // employee in types 5 and 7.
    static const QList<Leiaute> tabela = {
        {'1',
         302,
         {{1, 9, Tipo::Numero, "NSR", {"000000000"}},
          {10, 1, Tipo::Numero, "type", {"1"}},
          {11, 1, Tipo::Numero, "employer identifier type", {"1", "2"}},
          {12, 14, Tipo::CnpjOuCpf, "employer CNPJ/CPF"},
          {26, 14, Tipo::NumeroOpcional, "CNO/CAEPF"},
          {40, 150, Tipo::Alfa, "company name"},
          {190, 17, Tipo::Numero, "INPI registration"},
          {207, 10, Tipo::Data, "first date"},
          {217, 10, Tipo::Data, "last date"},
          {227, 24, Tipo::DataHora, "generation"},
          {251, 3, Tipo::Numero, "layout version", {"003"}},
          {254, 1, Tipo::Numero, "developer identifier type", {"1", "2"}},
          {255, 14, Tipo::CnpjOuCpf, "developer CNPJ/CPF"},
          {269, 30, Tipo::Alfa, "model"},
          {299, 4, Tipo::Crc, "CRC"}}},
        {'2',
         331,
         {{1, 9, Tipo::Numero, "NSR"},
          {10, 1, Tipo::Numero, "type", {"2"}},
          {11, 24, Tipo::DataHora, "recording"},
          {35, 14, Tipo::Cpf, "CPF of the person responsible"},
          {49, 1, Tipo::Numero, "employer identifier type", {"1", "2"}},
          {50, 14, Tipo::CnpjOuCpf, "employer CNPJ/CPF"},
          {64, 14, Tipo::NumeroOpcional, "CNO/CAEPF"},
          {78, 150, Tipo::Alfa, "company name"},
          {228, 100, Tipo::Alfa, "place of work"},
          {328, 4, Tipo::Crc, "CRC"}}},
        {'4',
         73,
         {{1, 9, Tipo::Numero, "NSR"},
          {10, 1, Tipo::Numero, "type", {"4"}},
          {11, 24, Tipo::DataHora, "time before"},
          {35, 24, Tipo::DataHora, "time adjusted"},
          {59, 11, Tipo::Cpf, "CPF of the person responsible"},
          {70, 4, Tipo::Crc, "CRC"}}},
        {'5',
         118,
         {{1, 9, Tipo::Numero, "NSR"},
          {10, 1, Tipo::Numero, "type", {"5"}},
          {11, 24, Tipo::DataHora, "recording"},
          {35, 1, Tipo::Alfa, "operation", {"I", "A", "E"}},
          {36, 12, Tipo::Cpf, "employee CPF"},
          {48, 52, Tipo::Alfa, "employee name"},
          {100, 4, Tipo::Alfa, "other data"},
          {104, 11, Tipo::Cpf, "CPF of the person responsible"},
          {115, 4, Tipo::Crc, "CRC"}}},
        {'6',
         36,
         {{1, 9, Tipo::Numero, "NSR"},
          {10, 1, Tipo::Numero, "type", {"6"}},
          {11, 24, Tipo::DataHora, "moment"},
          {35, 2, Tipo::Numero, "event", {"02", "07", "08"}}}},
        {'7',
         137,
         {{1, 9, Tipo::Numero, "NSR"},
          {10, 1, Tipo::Numero, "type", {"7"}},
          {11, 24, Tipo::DataHora, "punch"},
          {35, 12, Tipo::Cpf, "employee CPF"},
          {47, 24, Tipo::DataHora, "recording"},
          {71, 2, Tipo::Numero, "collector", {"01", "02", "03", "04", "05"}},
          {73, 1, Tipo::Numero, "on-line flag", {"0", "1"}},
          {74, 64, Tipo::Hash, "hash"}}},
        {'9',
         64,
         {{1, 9, Tipo::Numero, "trailer mark", {"999999999"}},
          {10, 9, Tipo::Numero, "count of type 2"},
          {19, 9, Tipo::Numero, "count of type 3"},
          {28, 9, Tipo::Numero, "count of type 4"},
          {37, 9, Tipo::Numero, "count of type 5"},
          {46, 9, Tipo::Numero, "count of type 6"},
          {55, 9, Tipo::Numero, "count of type 7"},
          {64, 1, Tipo::Numero, "type", {"9"}}}},
        {'A',
         100,
         {{1, 33, Tipo::Alfa, "signature", {"ASSINATURA_DIGITAL_EM_ARQUIVO_P7S"}},
          {34, 67, Tipo::Brancos, "end of the signature line"}}},
    };
    return tabela;
}

quint16 crc16Kermit(const QByteArray &bytes)
{
    // Reflected polynomial 0x1021, initial value 0, no final xor.
    quint16 crc = 0;
    for (const char c : bytes) {
        // The byte enters the low eight bits, and each of the eight steps shifts one bit out,
        // xoring 0x8408 in when that bit is 1. Empty input gives 0, written "0000".
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return crc;
}

namespace {

// A line with its ending removed; numero stays the line's place in the file even when blank lines
// before it were left out of the list.
struct Linha
{
    int numero; // in the file, from 1
    QByteArray bytes;
};

// Linear search of the table; nullptr for a type it lacks, such as '3'. The callers that pass '1',
// '9' and 'A' dereference the result without a check.
const Leiaute *leiaute(char tipo)
{
    for (const Leiaute &l : leiautes()) {
        if (l.tipo == tipo)
            return &l;
    }
    return nullptr;
}

// Builds the expression on each call. The Latin-1 conversion keeps one character per byte, so
// widths such as \d{9} count bytes.
bool casa(const char *padrao, const QByteArray &valor)
{
    return QRegularExpression(QLatin1String(padrao)).match(QString::fromLatin1(valor)).hasMatch();
}

// The expression fixes the shape, with digits and dashes in place; QDate then rejects dates that
// do not exist, such as 2026-02-30.
bool dataValida(const QByteArray &valor)
{
    return casa("^\\d{4}-\\d{2}-\\d{2}$", valor) &&
           QDate::fromString(QString::fromLatin1(valor), QStringLiteral("yyyy-MM-dd")).isValid();
}

// Seconds must be 00 and the offset hours run from 00 to 14. "2026-12-14T08:00:00-0300" passes,
// and its first ten characters then go through dataValida.
bool dataHoraValida(const QByteArray &valor)
{
    if (!casa("^\\d{4}-\\d{2}-\\d{2}T([01]\\d|2[0-3]):[0-5]\\d:00[+-](0\\d|1[0-4])[0-5]\\d$",
              valor))
        return false;
    return dataValida(valor.left(10));
}

// The problem with a field's value, or nothing.
QString problemaCampo(const Campo &campo, const QByteArray &valor, const QByteArray &linha)
{
    const QString nome = QString::fromLatin1(campo.nome);
    const QString texto = QStringLiteral("%1 '%2'").arg(nome, QString::fromLatin1(valor));
    // Allowed values are checked before the type, and each field gives at most one problem: a
    // header NSR of "000000001" fails here and never reaches the digit test.
    if (!campo.valores.isEmpty() && !campo.valores.contains(valor))
        return texto + QStringLiteral(" is not an allowed value");
    // The document without its padding, for the CPF and CNPJ digit checks.
    const QString semBrancos = QString::fromLatin1(valor).trimmed();
    switch (campo.tipo) {
    case Tipo::Numero:
        if (!casa("^\\d+$", valor))
            return texto + QStringLiteral(" is not numeric");
        break;
    case Tipo::NumeroOpcional:
        if (!casa("^\\d* *$", valor))
            return texto + QStringLiteral(" is not digits followed by blanks");
        break;
    case Tipo::Cpf:
        // With 11 digits required, blanks make up the rest of the width: none in a field of 11,
        // one in a field of 12, three in a field of 14.
        if (!casa("^\\d{11} *$", valor) || !Documentos::cpfValido(semBrancos))
            return texto + QStringLiteral(" is not a valid CPF followed by blanks");
        break;
    case Tipo::CnpjOuCpf: {
        // The identifier type sits just before the document.
        const char identificador = linha.at(campo.inicio - 2);
        const bool valido = casa("^[0-9A-Z]+ *$", valor) &&
                            (identificador == '1'   ? Documentos::cnpjValido(semBrancos)
                             : identificador == '2' ? Documentos::cpfValido(semBrancos)
                                                    : false);
        if (!valido)
            return texto + QStringLiteral(" is not a valid CNPJ/CPF for identifier type '%1'")
                               .arg(QLatin1Char(identificador));
        break;
    }
    case Tipo::Alfa:
        break;
    case Tipo::Brancos:
        if (valor != QByteArray(valor.size(), ' '))
            return texto + QStringLiteral(" is not blank");
        break;
    case Tipo::Data:
        if (!dataValida(valor))
            return texto + QStringLiteral(" is not a date");
        break;
    case Tipo::DataHora:
        if (!dataHoraValida(valor))
            return texto + QStringLiteral(" is not a date and time with seconds 00 and offset");
        break;
    case Tipo::Crc: {
        // The CRC covers everything before the field: in the header, with the field at position
        // 299, that is the first 298 bytes. A value of 0x1a is written "001A".
        const QString esperado =
            QStringLiteral("%1")
                .arg(crc16Kermit(linha.left(campo.inicio - 1)), 4, 16, QLatin1Char('0'))
                .toUpper();
        if (QString::fromLatin1(valor) != esperado)
            return texto + QStringLiteral(" is not the record's CRC %1").arg(esperado);
        break;
    }
    case Tipo::Hash:
        // Lowercase matches what toHex writes when confere recomputes the chain, so capital digits
        // fail here.
        if (!casa("^[0-9a-f]{64}$", valor))
            return texto + QStringLiteral(" is not 64 small hexadecimal digits");
        break;
    }
    // An empty string means no problem; confereLinha tests for that.
    return {};
}

} // namespace

// Problems come in passes: line ends and bytes first, then header, trailer and signature line,
// then records, then the trailer's counts.
QStringList confere(const QByteArray &arquivo, const Opcoes &opcoes)
{
    QStringList problemas;
    const auto problema = [&](int linha, const QString &texto) {
        problemas << QStringLiteral("line %1: %2").arg(linha).arg(texto);
    };
    // An empty file gives this one problem and nothing else.
    if (arquivo.isEmpty())
        return {QStringLiteral("the file is empty")};

    // Lines, their ends and their bytes.
    QList<Linha> linhas;
    int numero = 0;
    // A file ending in CR LF gives no empty last line, because the loop stops when inicio reaches
    // the end. A last line without LF is still read, and it is reported.
    for (qsizetype inicio = 0; inicio < arquivo.size();) {
        ++numero;
        const qsizetype fim = arquivo.indexOf('\n', inicio);
        QByteArray bytes = arquivo.mid(inicio, fim < 0 ? -1 : fim - inicio);
        inicio = fim < 0 ? arquivo.size() : fim + 1;
        // A lone LF and a missing LF are reported the same way; the CR, when present, is removed
        // afterwards.
        if (fim < 0 || !bytes.endsWith('\r'))
            problema(numero, QStringLiteral("does not end in CR LF"));
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        // Blank lines are reported and left out, so they neither count as records nor break the
        // NSR sequence.
        if (bytes.isEmpty()) {
            problema(numero, QStringLiteral("blank line"));
            continue;
        }
        // Only the first bad byte of a line is reported, so a line gives at most one such problem.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const quint8 b = quint8(bytes.at(i));
            // Controls, C0 and C1: what a UTF-8 text leaves behind among others.
            if (b < 0x20 || (b >= 0x7f && b <= 0x9f)) {
                problema(numero, QStringLiteral("byte 0x%1 at position %2 is not ISO-8859-1 text")
                                     .arg(b, 2, 16, QLatin1Char('0'))
                                     .arg(i + 1));
                break;
            }
        }
        // Lines with bad bytes are kept and are still checked against their layout.
        linhas << Linha{numero, bytes};
    }
    // Every line was blank.
    if (linhas.isEmpty())
        return problemas;

    // The fields of one line by the layout of its type; false when its length is wrong.
    const auto confereLinha = [&](const Linha &linha, const Leiaute &l) {
        // The length is checked first because fields are found by position. On a wrong length no
        // field is read, and the caller skips its later checks.
        if (linha.bytes.size() != l.tamanho) {
            problema(linha.numero, QStringLiteral("length %1, a record of type %2 has %3")
                                       .arg(linha.bytes.size())
                                       .arg(QLatin1Char(l.tipo))
                                       .arg(l.tamanho));
            return false;
        }
        // Every field is checked even after one fails, so one line can give several problems.
        for (const Campo &c : l.campos) {
            const QString p =
                problemaCampo(c, linha.bytes.mid(c.inicio - 1, c.tamanho), linha.bytes);
            if (!p.isEmpty())
                problema(linha.numero, p);
        }
        return true;
    };

    // Header first; trailer the last line that starts as one; the signature line after it.
    const Linha &cabecalho = linhas.first();
    QDate inicioPeriodo;
    QDate fimPeriodo;
    // The first line is taken as the header whatever its type. If its length is wrong, the period
    // stays unset and no record's date is compared with it.
    if (confereLinha(cabecalho, *leiaute('1'))) {
        // Offsets 206 and 216 are positions 207 and 217, the first and last dates.
        inicioPeriodo = QDate::fromString(QString::fromLatin1(cabecalho.bytes.mid(206, 10)),
                                          QStringLiteral("yyyy-MM-dd"));
        fimPeriodo = QDate::fromString(QString::fromLatin1(cabecalho.bytes.mid(216, 10)),
                                       QStringLiteral("yyyy-MM-dd"));
        // Dates that do not parse were already reported by the field check, so only a reversed
        // period is added here.
        if (inicioPeriodo.isValid() && fimPeriodo.isValid() && inicioPeriodo > fimPeriodo)
            problema(cabecalho.numero, QStringLiteral("first date after the last date"));
    }
    qsizetype trailer = -1;
    // Searching down from the end never reaches index 0, so the header cannot be the trailer. An
    // earlier line whose NSR reads 999999999 stays among the records.
    for (qsizetype i = linhas.size() - 1; i > 0 && trailer < 0; --i) {
        if (linhas.at(i).bytes.startsWith("999999999"))
            trailer = i;
    }
    qsizetype fimRegistros = trailer;
    // Without a trailer, records run to the end of the file, less a last line that starts as a
    // signature line; that line is then not checked.
    if (trailer < 0) {
        problemas << QStringLiteral("no trailer");
        fimRegistros = linhas.size();
        if (linhas.size() > 1 && linhas.last().bytes.startsWith("ASSINATURA"))
            --fimRegistros;
    } else if (trailer == linhas.size() - 1) {
        problemas << QStringLiteral("no signature line after the trailer");
    } else {
        confereLinha(linhas.at(trailer + 1), *leiaute('A'));
        // Each line past the signature line is one problem.
        for (qsizetype i = trailer + 2; i < linhas.size(); ++i)
            problema(linhas.at(i).numero, QStringLiteral("after the signature line"));
    }

    // The records: numbering, fields by type, the punches' hash chain.
    QMap<char, qint64> presentes;
    // Example: esperado is 4 and the record holds 000000005, so there is one problem and 6 is
    // expected next.
    qint64 esperado = opcoes.primeiroNsr;
    // With a first NSR of 1 the chain starts from empty bytes, so the first punch's hash is the
    // SHA-256 of its first 73 bytes alone. Otherwise Opcoes decides, and when it is unset the
    // first punch is not checked.
    std::optional<QByteArray> hashAnterior =
        opcoes.primeiroNsr == 1 ? std::optional<QByteArray>(QByteArray()) : opcoes.hashAnterior;
    for (qsizetype i = 1; i < fimRegistros; ++i) {
        const Linha &linha = linhas.at(i);
        // The type is the tenth byte; shorter lines are counted under '?'.
        const char tipo = linha.bytes.size() >= 10 ? linha.bytes.at(9) : '?';
        // Every line is counted, even one of unknown type, but only types 2 to 7 are compared with
        // the trailer.
        ++presentes[tipo];
        const QByteArray nsr = linha.bytes.left(9);
        if (casa("^\\d{9}$", nsr)) {
            if (nsr.toLongLong() != esperado)
                problema(linha.numero, QStringLiteral("NSR %1 where %2 was expected")
                                           .arg(nsr.toLongLong())
                                           .arg(esperado));
            // Restarting from the value found keeps a gap or a repeat to one problem, instead of
            // one for each record that follows.
            esperado = nsr.toLongLong() + 1;
        } else {
            // A non-numeric NSR still takes a place in the sequence, so the next record is
            // compared as if this one had been numbered.
            ++esperado;
        }
        // Types outside 2 to 7, such as a second header, are rejected as unknown. '3' has no
        // layout, so it gets its own message.
        const Leiaute *l = (tipo >= '2' && tipo <= '7') ? leiaute(tipo) : nullptr;
        if (!l) {
            problema(linha.numero,
                     tipo == '3'
                         ? QStringLiteral("record type 3 is not one of a program-based register")
                         : QStringLiteral("unknown record type '%1'").arg(QLatin1Char(tipo)));
            continue;
        }
        // A record of the wrong length gets no date or hash check. If it is a punch, the chain
        // goes on from the punch before it.
        if (!confereLinha(linha, *l))
            continue;
        // Every record's own date and time comes right after its type.
        const QDate dia = QDate::fromString(QString::fromLatin1(linha.bytes.mid(10, 10)),
                                            QStringLiteral("yyyy-MM-dd"));
        // The date is compared only when both header dates parsed and the record's date is a real
        // date.
        if (inicioPeriodo.isValid() && fimPeriodo.isValid() && dia.isValid() &&
            (dia < inicioPeriodo || dia > fimPeriodo))
            problema(linha.numero, QStringLiteral("record of type %1 on %2, outside the file's "
                                                  "period")
                                       .arg(QLatin1Char(tipo))
                                       .arg(dia.toString(Qt::ISODate)));
        if (tipo != '7')
            continue;
        // The chain runs over the punch records only, whatever lies between them.
        const QByteArray hash = linha.bytes.mid(73, 64);
        // With hashAnterior unset nothing is compared, but the stored hash below still starts the
        // chain.
        if (hashAnterior && QCryptographicHash::hash(linha.bytes.left(73) + *hashAnterior,
                                                     QCryptographicHash::Sha256)
                                    .toHex() != hash)
            problema(linha.numero, QStringLiteral("the hash does not follow from the punch's "
                                                  "fields and the previous punch's hash"));
        // The stored hash carries the chain on: one edited record is one problem.
        hashAnterior = hash;
    }

    // Counts are read only from a trailer of the right length; non-numeric counts were already
    // reported by its field check.
    if (trailer >= 0 && confereLinha(linhas.at(trailer), *leiaute('9'))) {
        for (char tipo = '2'; tipo <= '7'; ++tipo) {
            // The offset is 9 for type 2 and 54 for type 7, which are positions 10 and 55.
            const QByteArray contagem = linhas.at(trailer).bytes.mid(9 + (tipo - '2') * 9, 9);
            // presentes.value gives 0 for a type never seen.
            if (casa("^\\d{9}$", contagem) && contagem.toLongLong() != presentes.value(tipo))
                problema(linhas.at(trailer).numero,
                         QStringLiteral("the trailer counts %1 records of type %2, the file has %3")
                             .arg(contagem.toLongLong())
                             .arg(QLatin1Char(tipo))
                             .arg(presentes.value(tipo)));
        }
    }
    return problemas;
}

} // namespace ConfereAfd
