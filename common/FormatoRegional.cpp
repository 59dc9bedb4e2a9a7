#include "common/FormatoRegional.h"

#include "common/Erro.h"
#include "common/Funcoes.h"

#include <QList>
#include <clocale>
#include <cstdlib>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace FormatoRegional {
namespace {

// The name of the locale that rules LC_TIME, as the C library picks it from the environment.
const char *nomeDoLocaleDeHora()
{
    for (const char *variavel : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char *nome = std::getenv(variavel);
        if (nome && *nome)
            return nome;
    }
    return "C";
}

// The LC_TIME data of the process's locale (LC_ALL, LC_TIME or LANG), read once, with the
// character set of that same locale: its texts are written in it ("sáb" is one byte 0xE1
// under an ISO-8859-1 locale), whatever character set the rest of the process uses.
locale_t localeDeHora()
{
    static const locale_t local = [] {
        constexpr int categorias = LC_TIME_MASK | LC_CTYPE_MASK;
        locale_t l = newlocale(categorias, nomeDoLocaleDeHora(), static_cast<locale_t>(nullptr));
        return l ? l : newlocale(categorias, "C", static_cast<locale_t>(nullptr));
    }();
    return local;
}

// Decodes a text of the locale's character set; an unknown set or a text that does not
// convert falls back to UTF-8, which leaves ASCII as it is.
QString decodifica(const char *texto)
{
    const QByteArray bytes(texto);
    const QByteArray conjunto(nl_langinfo_l(CODESET, localeDeHora()));
    if (conjunto == "UTF-8" || conjunto == "ANSI_X3.4-1968")
        return QString::fromUtf8(bytes);
    if (conjunto == "ISO-8859-1")
        return QString::fromLatin1(bytes);
    iconv_t conversor = iconv_open("UTF-8", conjunto.constData());
    if (conversor == reinterpret_cast<iconv_t>(-1))
        return QString::fromUtf8(bytes);
    QByteArray saida(bytes.size() * 4 + 4, '\0');
    char *entrada = const_cast<char *>(bytes.constData());
    size_t restaEntrada = size_t(bytes.size());
    char *destino = saida.data();
    size_t restaSaida = size_t(saida.size());
    const size_t r = iconv(conversor, &entrada, &restaEntrada, &destino, &restaSaida);
    iconv_close(conversor);
    if (r == size_t(-1))
        return QString::fromUtf8(bytes);
    saida.truncate(saida.size() - qsizetype(restaSaida));
    return QString::fromUtf8(saida);
}

QString info(nl_item item)
{
    return decodifica(nl_langinfo_l(item, localeDeHora()));
}

// One piece of a date or time format: a numeric field or literal text.
struct Peca
{
    enum Tipo
    {
        Literal,
        Dia,
        Mes,
        Ano4,
        Ano2,
        Hora,
        Minuto,
        Segundo
    } tipo;
    QString texto;
};

// Turns a strftime-style format into pieces; composite conversions are expanded.
void adicionaFormato(QList<Peca> &pecas, const QString &formato)
{
    for (qsizetype i = 0; i < formato.size(); ++i) {
        const QChar c = formato[i];
        if (c != u'%' || i + 1 >= formato.size()) {
            if (!pecas.isEmpty() && pecas.last().tipo == Peca::Literal)
                pecas.last().texto += c;
            else
                pecas.append(Peca{Peca::Literal, QString(c)});
            continue;
        }
        const char16_t conversao = formato[++i].unicode();
        switch (conversao) {
        case u'd':
        case u'e':
            pecas.append(Peca{Peca::Dia, {}});
            break;
        case u'm':
            pecas.append(Peca{Peca::Mes, {}});
            break;
        case u'Y':
            pecas.append(Peca{Peca::Ano4, {}});
            break;
        case u'y':
            pecas.append(Peca{Peca::Ano2, {}});
            break;
        case u'H':
        case u'k':
            pecas.append(Peca{Peca::Hora, {}});
            break;
        case u'M':
            pecas.append(Peca{Peca::Minuto, {}});
            break;
        case u'S':
            pecas.append(Peca{Peca::Segundo, {}});
            break;
        case u'T':
            adicionaFormato(pecas, QStringLiteral("%H:%M:%S"));
            break;
        case u'R':
            adicionaFormato(pecas, QStringLiteral("%H:%M"));
            break;
        case u'D':
            adicionaFormato(pecas, QStringLiteral("%m/%d/%y"));
            break;
        case u'F':
            adicionaFormato(pecas, QStringLiteral("%Y-%m-%d"));
            break;
        default: // a conversion this program does not write: kept as literal text
            pecas.append(Peca{Peca::Literal, QStringLiteral("%") + QChar(conversao)});
            break;
        }
    }
}

QList<Peca> formatoData()
{
    static const QList<Peca> pecas = [] {
        QList<Peca> p;
        adicionaFormato(p, info(D_FMT));
        return p;
    }();
    return pecas;
}

QList<Peca> formatoHora()
{
    static const QList<Peca> pecas = [] {
        QList<Peca> p;
        QString formato = info(T_FMT);
        // A twelve-hour format would need the AM/PM marker; the 24-hour clock stands in.
        if (formato.contains(QLatin1String("%I")) || formato.contains(QLatin1String("%r")))
            formato = QStringLiteral("%H:%M:%S");
        adicionaFormato(p, formato);
        return p;
    }();
    return pecas;
}

QString escreve(const QList<Peca> &pecas, const QDateTime &m)
{
    auto dois = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    QString texto;
    for (const Peca &p : pecas) {
        switch (p.tipo) {
        case Peca::Literal:
            texto += p.texto;
            break;
        case Peca::Dia:
            texto += dois(m.date().day());
            break;
        case Peca::Mes:
            texto += dois(m.date().month());
            break;
        case Peca::Ano4:
            texto += QString::number(m.date().year()).rightJustified(4, u'0');
            break;
        case Peca::Ano2:
            texto += dois(m.date().year() % 100);
            break;
        case Peca::Hora:
            texto += dois(m.time().hour());
            break;
        case Peca::Minuto:
            texto += dois(m.time().minute());
            break;
        case Peca::Segundo:
            texto += dois(m.time().second());
            break;
        }
    }
    return texto;
}

// Reads `texto` from `pos` by the pieces; numbers take one or two digits (four for a year).
bool le(const QList<Peca> &pecas, const QString &texto, qsizetype &pos, int campos[8])
{
    for (const Peca &p : pecas) {
        if (p.tipo == Peca::Literal) {
            if (texto.mid(pos, p.texto.size()) != p.texto)
                return false;
            pos += p.texto.size();
            continue;
        }
        const int maximo = p.tipo == Peca::Ano4 ? 4 : 2;
        int valor = 0;
        int digitos = 0;
        while (digitos < maximo && pos < texto.size() && texto[pos].isDigit() &&
               texto[pos].unicode() < 128) {
            valor = valor * 10 + (texto[pos].unicode() - u'0');
            ++pos;
            ++digitos;
        }
        if (digitos == 0)
            return false;
        campos[p.tipo] = valor;
    }
    return true;
}

} // namespace

QString abreviaturaDia(int diaDaSemana)
{
    // The C library counts from Sunday.
    return info(static_cast<nl_item>(ABDAY_1 + diaDaSemana % 7));
}

QString abreviaturaMes(int mes)
{
    return info(static_cast<nl_item>(ABMON_1 + mes - 1));
}

QString linhaDeData(const QDateTime &momento)
{
    const QString hora = escreve(formatoHora(), momento);
    const QString linha =
        Maiusculas(QStringLiteral("%1  -  %2 %3 %4  -  %5")
                       .arg(abreviaturaDia(momento.date().dayOfWeek()),
                            QString::number(momento.date().day()).rightJustified(2, u'0'),
                            abreviaturaMes(momento.date().month()),
                            QString::number(momento.date().year()), hora));
    qsizetype inicio = 0;
    qsizetype fim = linha.size();
    while (inicio < fim && linha[inicio].unicode() <= u' ')
        ++inicio;
    while (fim > inicio && linha[fim - 1].unicode() <= u' ')
        --fim;
    return linha.mid(inicio, fim - inicio);
}

QString dataHoraParaTexto(const QDateTime &momento)
{
    const QString data = escreve(formatoData(), momento);
    const QTime t = momento.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return data;
    return data + QLatin1Char(' ') + escreve(formatoHora(), momento);
}

QDateTime textoParaDataHora(const QString &texto)
{
    auto falha = [&texto]() {
        return Erro(QStringLiteral("'%1' is not a valid date and time").arg(texto));
    };
    int campos[8] = {0, 0, 0, -1, -1, 0, 0, 0};
    qsizetype pos = 0;
    if (!le(formatoData(), texto, pos, campos))
        throw falha();
    if (pos < texto.size()) {
        if (texto[pos] != u' ')
            throw falha();
        ++pos;
        if (!le(formatoHora(), texto, pos, campos) || pos != texto.size())
            throw falha();
    }
    int ano = campos[Peca::Ano4];
    if (ano < 0)
        ano = campos[Peca::Ano2] < 0 ? -1 : 2000 + campos[Peca::Ano2];
    const QDate data(ano, campos[Peca::Mes], campos[Peca::Dia]);
    const QTime hora(campos[Peca::Hora], campos[Peca::Minuto], campos[Peca::Segundo]);
    if (!data.isValid() || !hora.isValid())
        throw falha();
    return QDateTime(data, hora);
}

} // namespace FormatoRegional
