#pragma once

#include <QStringList>
#include <QTime>

// The punch-hours check: whether a moment of the day lies inside one of the punch windows
// around the configured reference times.

// The four reference times as the check reads them: "hh:mm:ss", an empty (null) field
// giving "00:00:00".
QString TextoDoLimite(const QTime &limite);

// True when `agora` lies inside the window of one of the reference times in `limites`
// ("hh:mm:ss" texts, an empty text counting as "00:00:00"), tested in order.
//
// Each margin is taken as whole minutes, rounded to the nearest with halves to even
// (7.5 gives 8, 6.5 gives 6). A window runs from reference - 60 * antes to
// reference + 60 * depois seconds, both ends excluded, and is compared as unsigned 32-bit
// numbers: a start below midnight counts as later than every second of the day, so such a
// window never opens, and an end past 24:00 keeps the window open to 23:59:59 without
// reaching into the next morning. Raises Erro for a margin that is not a finite number.
bool DentroDoHorario(const QStringList &limites, double antes, double depois, const QTime &agora);
