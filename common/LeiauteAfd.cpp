#include "common/LeiauteAfd.h"

#include <QCryptographicHash>

namespace LeiauteAfd {

quint16 crc16Kermit(const QByteArray &bytes)
{
    quint16 crc = 0;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return crc;
}

QString textoCrc(quint16 crc)
{
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

QString dataHora(const QDateTime &momento)
{
    const int offset = momento.offsetFromUtc();
    const int minutos = std::abs(offset) / 60;
    return momento.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:00")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1%2")
               .arg(minutos / 60, 2, 10, QLatin1Char('0'))
               .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QString alfa(const QString &texto, int tamanho)
{
    return texto.left(tamanho).leftJustified(tamanho, QLatin1Char(' '));
}

QString numero(qint64 valor, int tamanho)
{
    return QStringLiteral("%1").arg(valor, tamanho, 10, QLatin1Char('0')).right(tamanho);
}

namespace {

// A record type that carries a CRC: the CRC of all that comes before it, appended.
QString comCrc(const QString &registro)
{
    return registro + textoCrc(crc16Kermit(registro.toLatin1()));
}

} // namespace

QString soDigitos(const QString &texto)
{
    QString d;
    for (const QChar c : texto) {
        if (c.isDigit())
            d += c;
    }
    return d;
}

namespace {

// Check digit of the modulo-11 scheme CPF and CNPJ share: weights grow from 2 at the
// rightmost digit, without end for a CPF, cycling back to 2 after 9 for a CNPJ.
int digitoVerificador(const QString &digitos, bool ciclico)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos.at(i).digitValue() * peso;
        peso = (ciclico && peso == 9) ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool documentoValido(const QString &documento, int tamanho, bool ciclico)
{
    if (documento.size() != tamanho || soDigitos(documento) != documento)
        return false;
    // All digits equal pass the arithmetic and are no real document.
    if (documento.count(documento.at(0)) == tamanho)
        return false;
    const QString base = documento.left(tamanho - 2);
    const int d1 = digitoVerificador(base, ciclico);
    const int d2 = digitoVerificador(base + QString::number(d1), ciclico);
    return documento.right(2) == QString::number(d1) + QString::number(d2);
}

} // namespace

bool cpfValido(const QString &cpf)
{
    return documentoValido(cpf, 11, false);
}

bool cnpjValido(const QString &cnpj)
{
    return documentoValido(cnpj, 14, true);
}

QString cabecalho(const Identificacao &id, const QDate &inicio, const QDate &fim,
                  const QDateTime &geracao)
{
    // Every field starts at the left and unused positions are blanks, identifiers included.
    QString r;
    r += numero(0, 9);
    r += QLatin1Char('1');
    r += alfa(id.tipoEmpregador, 1);
    r += alfa(id.documento, 14);
    r += alfa(id.cno, 14);
    r += alfa(id.razaoSocial, 150);
    r += alfa(id.registroInpi, 17);
    r += inicio.toString(QStringLiteral("yyyy-MM-dd"));
    r += fim.toString(QStringLiteral("yyyy-MM-dd"));
    r += dataHora(geracao);
    r += kVersaoLeiaute;
    r += alfa(id.tipoDesenvolvedor, 1);
    r += alfa(id.documentoDesenvolvedor, 14);
    r += alfa(QString(), 30); // model of a punch clock; blank for a program
    return comCrc(r);
}

QString camposMarcacao(qint64 nsr, const QDateTime &momento, const QString &cpf)
{
    const QString hora = dataHora(momento);
    return numero(nsr, 9) + QLatin1Char('7') + hora + alfa(cpf, 12) + hora + kColetorDesktop +
           kOnline;
}

QString hashMarcacao(const QString &campos, const QString &hashAnterior)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((campos + hashAnterior).toLatin1(), QCryptographicHash::Sha256)
            .toHex());
}

QString marcacao(const QString &campos, const QString &hash)
{
    return campos + alfa(hash, 64);
}

QString trailer(qint64 marcacoes)
{
    // "999999999", the counts of record types 2 to 7, and the record type last.
    QString r = QStringLiteral("999999999");
    for (int tipo = 2; tipo <= 6; ++tipo)
        r += numero(0, 9);
    r += numero(marcacoes, 9);
    r += QLatin1Char('9');
    return r;
}

QString assinaturaSeparada()
{
    return alfa(kAssinaturaSeparada, kTamanhoAssinatura);
}

} // namespace LeiauteAfd
