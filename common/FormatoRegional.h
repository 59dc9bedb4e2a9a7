#pragma once

#include <QDateTime>
#include <QString>

// The station's regional settings for dates and times, as the C library's locale data gives
// them for LC_TIME (so that under Brazilian settings days read "sáb" and dates "16/02/2008",
// as the suite's other programs wrote them): abbreviated names, the short date format and the
// long time format.
namespace FormatoRegional {

// Abbreviated day-of-week name (1 Monday .. 7 Sunday) and month name (1..12), as the locale
// writes them ("sáb", "fev").
QString abreviaturaDia(int diaDaSemana);
QString abreviaturaMes(int mes);

// "SÁB  -  16 FEV 2008  -  01:20:00": the date line of the terminal, upper-cased with
// accents kept, with blanks and control characters cut from both ends.
QString linhaDeData(const QDateTime &momento);

// The date in the short date format, a blank, the time in the long time format; the date
// alone when the time is 00:00:00. No time zone.
QString dataHoraParaTexto(const QDateTime &momento);

// Reads a text written by dataHoraParaTexto under the same settings back into the moment it
// names (to the second). Raises Erro "'<texto>' is not a valid date and time" otherwise.
QDateTime textoParaDataHora(const QString &texto);

} // namespace FormatoRegional
