#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <optional>

// Which slot a punch fills: the decisions of the punch that need no window and no table.

// The six punch slots of a day record, in the order they are filled.
enum class Batida
{
    Entrada1,
    Saida1,
    Entrada2,
    Saida2,
    Entrada3,
    Saida3
};
inline constexpr int kBatidas = 6;

// The column name of a slot ("Entrada1" ...).
QString nomeDaBatida(Batida batida);
// The three lines the message panel shows when the slot is filled, the time after the label.
std::array<QString, 3> linhasDaBatida(Batida batida, const QString &horaMinuto);

// The slots of one day record, each "hh:mm" or empty.
struct DiaPonto
{
    QDate data;
    std::array<QString, kBatidas> batidas;

    // A shift begun and not ended: Entrada1 without Saida1, or Entrada2 without Saida2.
    bool turnoAberto() const;
    // The first empty slot from Saida1 on; none when all are filled. Entrada1 is written only
    // when a record is created, so it is never the answer.
    std::optional<Batida> proximaBatida() const;
};

// What a punch does with the employee's day records.
enum class AcaoPonto
{
    NovoRegistro,  // append a new day record for today with Entrada1
    PreencheHoje,  // fill the next slot of today's record
    PreencheOntem, // fill the next slot of yesterday's record (a night shift ending)
};

// Early morning: after 00:00:00 and before 05:00:00, when a shift begun the evening before
// may still be open.
bool madrugada(const QTime &hora);

// Decides the punch from the records found for yesterday and today (at most the first of
// each) and the moment of the punch:
// - a record for today: fill its next slot, at any hour;
// - no record for today, early morning, and yesterday's record has an open shift: fill
//   yesterday's (a night shift ending);
// - otherwise: a new record for today.
AcaoPonto decidePonto(const std::optional<DiaPonto> &ontem, const std::optional<DiaPonto> &hoje,
                      const QTime &hora);
