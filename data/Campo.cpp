#include "data/Campo.h"

#include "common/Erro.h"

#include <cmath>

bool Campo::isNull() const
{
    return !m_valor.isValid() || m_valor.isNull();
}

QString Campo::asString() const
{
    if (isNull())
        return {};
    switch (m_valor.typeId()) {
    case QMetaType::QDate:
        return m_valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return m_valor.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
        return QString::number(m_valor.toDouble(), 'g', 15);
    default:
        return m_valor.toString();
    }
}

QDate Campo::asDate() const
{
    if (isNull())
        return {};
    if (m_valor.typeId() == QMetaType::QDate)
        return m_valor.toDate();
    if (m_valor.typeId() == QMetaType::QDateTime)
        return m_valor.toDateTime().date();
    const QString texto = m_valor.toString();
    const QDate data = QDate::fromString(texto.left(10), Qt::ISODate);
    if (!data.isValid())
        throw Erro(
            QStringLiteral("O campo %1 não contém uma data válida: '%2'").arg(m_nome, texto));
    return data;
}

QTime Campo::asTime() const
{
    if (isNull())
        return QTime(0, 0);
    if (m_valor.typeId() == QMetaType::QTime)
        return m_valor.toTime();
    if (m_valor.typeId() == QMetaType::QDateTime)
        return m_valor.toDateTime().time();
    const QString texto = m_valor.toString();
    if (texto.isEmpty())
        return QTime(0, 0);
    QTime hora = QTime::fromString(texto, Qt::ISODateWithMs);
    if (!hora.isValid())
        hora = QTime::fromString(texto, Qt::ISODate);
    if (!hora.isValid())
        throw Erro(
            QStringLiteral("O campo %1 não contém uma hora válida: '%2'").arg(m_nome, texto));
    return hora;
}

double Campo::asFloat() const
{
    if (isNull())
        return 0.0;
    bool ok = false;
    const double valor = m_valor.typeId() == QMetaType::QString
                             ? m_valor.toString().trimmed().toDouble(&ok)
                             : m_valor.toDouble(&ok);
    if (!ok)
        throw Erro(
            QStringLiteral("'%1' is not a valid floating point value").arg(m_valor.toString()));
    return valor;
}

qint64 Campo::asInteger() const
{
    if (isNull())
        return 0;
    switch (m_valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return m_valor.toLongLong();
    default:
        break;
    }
    if (m_valor.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 inteiro = m_valor.toString().trimmed().toLongLong(&ok);
        if (ok)
            return inteiro;
    }
    // std::nearbyint rounds in the default mode, to nearest with halves to even.
    return static_cast<qint64>(std::nearbyint(asFloat()));
}

QByteArray Campo::asBytes() const
{
    return isNull() ? QByteArray() : m_valor.toByteArray();
}
