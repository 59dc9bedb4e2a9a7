#include "regras/LeiauteAfd.h"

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

QString empresa(qint64 nsr, const QDateTime &gravacao, const QString &cpfResponsavel,
                const QString &tipoEmpregador, const QString &documento, const QString &cno,
                const QString &razaoSocial, const QString &local)
{
    return comCrc(numero(nsr, 9) + QLatin1Char('2') + dataHora(gravacao) +
                  alfa(cpfResponsavel, 14) + alfa(tipoEmpregador, 1) + alfa(documento, 14) +
                  alfa(cno, 14) + alfa(razaoSocial, 150) + alfa(local, 100));
}

QString ajusteRelogio(qint64 nsr, const QDateTime &antes, const QDateTime &ajustado,
                      const QString &cpfResponsavel)
{
    return comCrc(numero(nsr, 9) + QLatin1Char('4') + dataHora(antes) + dataHora(ajustado) +
                  alfa(cpfResponsavel, 11));
}

QString funcionario(qint64 nsr, const QDateTime &gravacao, Operacao operacao, const QString &cpf,
                    const QString &nome, const QString &demaisDados, const QString &cpfResponsavel)
{
    return comCrc(numero(nsr, 9) + QLatin1Char('5') + dataHora(gravacao) +
                  QLatin1Char(char(operacao)) + alfa(cpf, 12) + alfa(nome, 52) +
                  alfa(demaisDados, 4) + alfa(cpfResponsavel, 11));
}

QString evento(qint64 nsr, const QDateTime &momento, Evento evento)
{
    return numero(nsr, 9) + QLatin1Char('6') + dataHora(momento) + numero(int(evento), 2);
}

int tamanhoDosDados(QChar tipo)
{
    switch (tipo.unicode()) {
    case u'2':
        return kTamanhoEmpresa - 14;
    case u'4':
        return kTamanhoAjusteRelogio - 14;
    case u'5':
        return kTamanhoFuncionario - 14;
    case u'6':
        return kTamanhoEvento - 10; // no CRC
    default:
        return -1;
    }
}

QString dadosDoRegistro(const QString &registro)
{
    const QChar tipo = registro.size() > 9 ? registro.at(9) : QChar();
    return registro.mid(10, std::max(tamanhoDosDados(tipo), 0));
}

QString registro(qint64 nsr, QChar tipo, const QString &dados)
{
    const QString r = numero(nsr, 9) + tipo + dados;
    return tipo == u'6' ? r : comCrc(r);
}

QString trailer(const Contagens &contagens)
{
    // "999999999", the counts of record types 2 to 7, and the record type last.
    return QStringLiteral("999999999") + numero(contagens.empresa, 9) + numero(0, 9) +
           numero(contagens.ajustesRelogio, 9) + numero(contagens.funcionarios, 9) +
           numero(contagens.eventos, 9) + numero(contagens.marcacoes, 9) + QLatin1Char('9');
}

QString trailer(qint64 marcacoes)
{
    Contagens contagens;
    contagens.marcacoes = marcacoes;
    return trailer(contagens);
}

QString assinaturaSeparada()
{
    return alfa(kAssinaturaSeparada, kTamanhoAssinatura);
}

} // namespace LeiauteAfd
