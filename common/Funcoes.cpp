#include "common/Funcoes.h"

#include "common/CodePage1252.h"
#include "common/Erro.h"
#include "common/Mensagens.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr quint32 kMultiplicador = 92003;

int valorHexa(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QByteArray CifraBytes(const QByteArray &texto, quint16 chave)
{
    QByteArray cifra(texto.size(), Qt::Uninitialized);
    quint16 estado = chave;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const auto c = static_cast<quint8>(static_cast<quint8>(texto[i]) ^ (estado >> 8));
        cifra[i] = static_cast<char>(c);
        estado = static_cast<quint16>((quint32(estado) + c) * kMultiplicador);
    }
    return cifra;
}

QByteArray DecifraBytes(const QByteArray &cifra, quint16 chave)
{
    QByteArray texto(cifra.size(), Qt::Uninitialized);
    quint16 estado = chave;
    for (qsizetype i = 0; i < cifra.size(); ++i) {
        const auto c = static_cast<quint8>(cifra[i]);
        texto[i] = static_cast<char>(c ^ (estado >> 8));
        estado = static_cast<quint16>((quint32(estado) + c) * kMultiplicador);
    }
    return texto;
}

QString Criptografa(const QString &texto, int chave)
{
    if (texto.size() > kMaxTextoCifra)
        throw Erro(QStringLiteral("Texto a criptografar é muito longo"));
    const QByteArray cifra = CifraBytes(CodePage1252::encode(texto), static_cast<quint16>(chave));
    return QString::fromLatin1(cifra.toHex().toUpper());
}

QString Decriptografa(const QString &hexa, quint16 chave)
{
    if (hexa.size() > kMaxTextoHexa)
        throw Erro(QStringLiteral("Texto a decriptografar é muito longo"));
    QByteArray cifra;
    cifra.reserve(hexa.size() / 2);
    for (qsizetype i = 0; i + 1 < hexa.size(); i += 2) {
        const int alto = valorHexa(hexa[i]);
        const int baixo = valorHexa(hexa[i + 1]);
        if (alto < 0 || baixo < 0)
            throw Erro(QStringLiteral("Erro decriptografando, texto com problemas"));
        cifra.append(static_cast<char>(alto * 16 + baixo));
    }
    return CodePage1252::decode(DecifraBytes(cifra, chave));
}

QString TiraBrancosEsquerda(const QString &texto)
{
    qsizetype i = 0;
    while (i < texto.size() && texto[i] == u' ')
        ++i;
    return texto.mid(i);
}

QString TiraBrancosDireita(const QString &texto)
{
    qsizetype fim = texto.size();
    while (fim > 0 && texto[fim - 1] == u' ')
        --fim;
    return texto.left(fim);
}

QString TiraBrancos(const QString &texto)
{
    return TiraBrancosEsquerda(TiraBrancosDireita(texto));
}

QString Replica(const QString &texto, quint16 vezes)
{
    return texto.repeated(vezes);
}

QString FormataZeros(quint16 digitos, double valor)
{
    const double inteiro = std::round(valor);
    QString numero = QString::number(std::fabs(inteiro), 'f', 0);
    if (numero.size() < digitos)
        numero.prepend(Replica(QStringLiteral("0"), quint16(digitos - numero.size())));
    return inteiro < 0 ? QLatin1Char('-') + numero : numero;
}

double TextoParaReal(const QString &texto)
{
    QLocale local = QLocale::system();
    local.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double valor = local.toDouble(texto.trimmed(), &ok);
    if (!ok || !std::isfinite(valor))
        throw Erro(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return valor;
}

QString Maiusculas(const QString &texto)
{
    QString resultado = texto;
    for (QChar &c : resultado) {
        const QChar maiuscula = c.toUpper();
        if (CodePage1252::codeOf(maiuscula) >= 0 || CodePage1252::codeOf(c) < 0)
            c = maiuscula;
    }
    return resultado;
}

bool TextoParaInteiro(const QString &texto, qint64 &valor)
{
    qsizetype i = 0;
    while (i < texto.size() && texto[i] == u' ')
        ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == u'+' || texto[i] == u'-')) {
        negativo = texto[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < texto.size() && (texto[i] == u'$' || texto[i] == u'x' || texto[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < texto.size() && texto[i] == u'0' &&
               (texto[i + 1] == u'x' || texto[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= texto.size())
        return false;
    quint64 acumulado = 0;
    for (; i < texto.size(); ++i) {
        const int digito = valorHexa(texto[i]);
        if (digito < 0 || digito >= base)
            return false;
        acumulado = acumulado * base + digito;
        if (acumulado > quint64(std::numeric_limits<qint64>::max()))
            return false;
    }
    valor = negativo ? -qint64(acumulado) : qint64(acumulado);
    return true;
}

qint32 HoraEmSegundos(const QString &hora)
{
    if (hora.isEmpty() || !(hora[0] >= u'0' && hora[0] <= u'9'))
        return 0;
    const QString horas = hora.left(2);
    const QString minutos = hora.size() >= 4 ? hora.mid(3, 2) : QStringLiteral("00");
    const QString segundos = hora.size() >= 7 ? hora.mid(6, 2) : QStringLiteral("00");
    qint64 h = 0;
    qint64 m = 0;
    qint64 s = 0;
    if (!TextoParaInteiro(horas, h) || !TextoParaInteiro(minutos, m) ||
        !TextoParaInteiro(segundos, s)) {
        Mensagens::mostra(Mensagens::Tipo::Simples,
                          QStringLiteral("Hora ") + hora +
                              QStringLiteral(", passada na função é inválida !!!"));
        return 0;
    }
    return static_cast<qint32>(h * 3600 + m * 60 + s);
}
