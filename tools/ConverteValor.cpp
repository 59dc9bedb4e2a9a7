#include "tools/ConverteValor.h"

#include "common/Documentos.h"
#include "common/Erro.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QTime>
#include <cmath>

namespace ConverteValor {
namespace {

bool ehNumero(const QVariant &v)
{
    const int tipo = v.typeId();
    return tipo == QMetaType::Double || tipo == QMetaType::LongLong || tipo == QMetaType::Int ||
           tipo == QMetaType::UInt || tipo == QMetaType::ULongLong;
}

// Numbers as people write them here: "1234.5", "1234,5" or "1.234,50".
std::optional<double> leNumero(const QString &texto)
{
    QString t = texto.trimmed();
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    return n;
}

QString textoDeHora(const QTime &hora)
{
    return hora.toString(hora.second() == 0 ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss"));
}

QVariant alfa(const DefCampo &campo, const QVariant &valor)
{
    QString texto;
    if (valor.typeId() == QMetaType::QString) {
        texto = valor.toString();
    } else if (valor.typeId() == QMetaType::QTime && valor.toTime().isValid()) {
        texto = textoDeHora(valor.toTime());
    } else if (ehNumero(valor)) {
        const double n = valor.toDouble();
        if (n != std::floor(n))
            throw Erro(QStringLiteral("um número com casas decimais não cabe num campo de texto"));
        // Beyond 15 digits a double no longer holds every whole number (nor fits an integer).
        if (std::abs(n) >= 1e15)
            throw Erro(QStringLiteral("número grande demais para um campo de texto"));
        texto = QString::number(qint64(n));
    } else {
        throw Erro(QStringLiteral("o campo de texto não recebe este tipo de valor"));
    }
    if (texto.size() > campo.tamanho)
        throw Erro(QStringLiteral("texto com %1 caracteres; o máximo é %2")
                       .arg(texto.size())
                       .arg(campo.tamanho));
    return texto;
}

QVariant numero(const QVariant &valor)
{
    if (ehNumero(valor)) {
        // A damaged record can hold the bit patterns of infinity or "not a number".
        if (!std::isfinite(valor.toDouble()))
            throw Erro(QStringLiteral("não é um número finito"));
        return valor.toDouble();
    }
    if (valor.typeId() == QMetaType::QString) {
        if (const auto n = leNumero(valor.toString()))
            return *n;
    }
    throw Erro(QStringLiteral("não é um número"));
}

// A date every backend stores and reads back: years 1 to 9999.
QVariant dataNoIntervalo(const QDate &d)
{
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        throw Erro(QStringLiteral("data fora do intervalo de 01/01/0001 a 31/12/9999"));
    return d;
}

QVariant data(const QVariant &valor)
{
    if (valor.typeId() == QMetaType::QDate)
        return dataNoIntervalo(valor.toDate());
    if (valor.typeId() == QMetaType::QDateTime)
        return dataNoIntervalo(valor.toDateTime().date());
    if (valor.typeId() == QMetaType::QString) {
        const QString t = valor.toString().trimmed();
        for (const char *formato : {"dd/MM/yyyy", "yyyy-MM-dd"}) {
            const QDate d = QDate::fromString(t, QString::fromLatin1(formato));
            if (d.isValid())
                return d;
        }
    }
    throw Erro(QStringLiteral("não é uma data (DD/MM/AAAA ou AAAA-MM-DD)"));
}

QVariant hora(const QVariant &valor)
{
    if (valor.typeId() == QMetaType::QTime && valor.toTime().isValid())
        return valor;
    if (valor.typeId() == QMetaType::QDateTime && valor.toDateTime().time().isValid())
        return valor.toDateTime().time();
    if (valor.typeId() == QMetaType::QString) {
        const QString t = valor.toString().trimmed();
        for (const char *formato : {"hh:mm:ss", "hh:mm"}) {
            const QTime h = QTime::fromString(t, QString::fromLatin1(formato));
            if (h.isValid())
                return h;
        }
    }
    throw Erro(QStringLiteral("não é uma hora (hh:mm ou hh:mm:ss)"));
}

QVariant autoIncremento(const QVariant &valor)
{
    QVariant n = valor;
    if (valor.typeId() == QMetaType::QString) {
        bool ok = false;
        n = valor.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw Erro(QStringLiteral("não é um número inteiro"));
    }
    // The key column is a 32-bit integer on every backend.
    if (!ehNumero(n) || n.toDouble() != std::floor(n.toDouble()) || n.toDouble() < 1 ||
        n.toDouble() > 2147483647.0)
        throw Erro(QStringLiteral("não é um número inteiro positivo de até 2147483647"));
    return qint64(n.toDouble());
}

QVariant grafico(const QVariant &valor)
{
    if (valor.typeId() != QMetaType::QByteArray)
        throw Erro(QStringLiteral("não é uma imagem"));
    if (QImage::fromData(valor.toByteArray()).isNull())
        throw Erro(QStringLiteral("não é uma imagem legível"));
    return valor;
}

} // namespace

QVariant paraCampo(const DefCampo &campo, const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return {};
    if (valor.typeId() == QMetaType::QString && campo.tipo != TipoCampo::Alfa &&
        valor.toString().trimmed().isEmpty())
        return {};
    switch (campo.tipo) {
    case TipoCampo::Alfa:
        return alfa(campo, valor);
    case TipoCampo::Numero:
    case TipoCampo::Moeda:
        return numero(valor);
    case TipoCampo::Data:
        return data(valor);
    case TipoCampo::Hora:
        return hora(valor);
    case TipoCampo::AutoIncremento:
        return autoIncremento(valor);
    case TipoCampo::Grafico:
        return grafico(valor);
    }
    return {};
}

QString cpf(const QString &texto)
{
    // The punctuation a CPF is written with goes; a letter stays and makes it invalid.
    const QString digitos = Documentos::semPontuacao(texto);
    if (!Documentos::cpfValido(digitos))
        throw Erro(QStringLiteral("o CPF '%1' não é válido").arg(texto.trimmed()));
    return digitos;
}

QString descricao(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return QStringLiteral("(vazio)");
    switch (valor.typeId()) {
    case QMetaType::QByteArray:
        return QStringLiteral("(%1 bytes)").arg(valor.toByteArray().size());
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return valor.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
        return QString::number(valor.toDouble(), 'g', 15);
    default:
        return valor.toString();
    }
}

} // namespace ConverteValor
