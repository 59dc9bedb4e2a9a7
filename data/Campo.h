#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

// One column value of a table's or query's current row, read the ways the program needs.
class Campo
{
public:
    Campo() = default;
    Campo(QString nome, QVariant valor) : m_nome(std::move(nome)), m_valor(std::move(valor)) {}

    const QString &nome() const { return m_nome; }
    const QVariant &valor() const { return m_valor; }
    bool isNull() const;

    // Text; a null value reads as the empty text.
    QString asString() const;
    // Date; a null value reads as an invalid date (no date).
    QDate asDate() const;
    // Time of day; a null value reads as 00:00:00.
    QTime asTime() const;
    // Integer; a floating value rounds to nearest with halves to even, null reads 0.
    // Raises Erro when the value does not read as a number.
    qint64 asInteger() const;
    // Floating point; null reads 0. Raises Erro when the value does not read as a number.
    double asFloat() const;
    QByteArray asBytes() const;

private:
    QString m_nome;
    QVariant m_valor;
};
