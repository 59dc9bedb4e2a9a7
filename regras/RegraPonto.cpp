/*
 * Maps each punch slot to its column name and panel lines, finds a day record's next empty slot,
 * and decides where a punch goes. decidePonto checks today's record first, then uses madrugada and
 * turnoAberto on yesterday's record to pick between finishing a night shift and starting a new
 * record.
 */
#include "regras/RegraPonto.h"

QString nomeDaBatida(Batida batida)
{
    // Indexed by the enum value, so this order must match Batida's.
    static const char *const nomes[kBatidas] = {"Entrada1", "Saida1",   "Entrada2",
                                                "Saida2",   "Entrada3", "Saida3"};
    return QString::fromLatin1(nomes[int(batida)]);
}

std::array<QString, 3> linhasDaBatida(Batida batida, const QString &horaMinuto)
{
    const QString entrada = QStringLiteral("HORÁRIO DA ENTRADA: ") + horaMinuto;
    const QString saida = QStringLiteral("HORÁRIO DA SAÍDA: ") + horaMinuto;
    const QString trabalho = QStringLiteral("BOM TRABALHO ...");
    const QString descanso = QStringLiteral("BOM DESCANSO ...");
    switch (batida) {
    case Batida::Entrada1:
        return {QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."), trabalho, entrada};
    case Batida::Saida1:
        return {QStringLiteral("SAÍDA DO PRIMEIRO TURNO ..."), descanso, saida};
    case Batida::Entrada2:
        return {QStringLiteral("ENTRADA SEGUNDO TURNO ..."), trabalho, entrada};
    case Batida::Saida2:
        return {QStringLiteral("SAÍDA DO SEGUNDO TURNO ..."), descanso, saida};
    case Batida::Entrada3:
        return {QStringLiteral("ENTRADA EM HORAS EXTRAS ..."), trabalho, entrada};
    case Batida::Saida3:
        // Saida3 leaves the switch and gets the final return.
        break;
    }
    return {QStringLiteral("SAÍDA EM HORAS EXTRAS ..."), descanso, saida};
}

bool DiaPonto::turnoAberto() const
{
    // A slot counts as filled whenever its text is not empty.
    auto cheia = [this](Batida b) { return !batidas[int(b)].isEmpty(); };
    return (cheia(Batida::Entrada1) && !cheia(Batida::Saida1)) ||
           (cheia(Batida::Entrada2) && !cheia(Batida::Saida2));
}

std::optional<Batida> DiaPonto::proximaBatida() const
{
    // Starts at index 1 (Saida1): with only Entrada1 "22:00" set, the answer is Saida1.
    for (int i = int(Batida::Saida1); i < kBatidas; ++i) {
        if (batidas[i].isEmpty())
            return Batida(i);
    }
    return std::nullopt;
}

bool madrugada(const QTime &hora)
{
    const int segundos = QTime(0, 0).secsTo(hora);
    // Midnight itself gives 0 and is excluded; 04:59:59 gives 17999, inside; 05:00:00 gives 18000,
    // outside.
    return segundos > 0 && segundos < 5 * 3600;
}

AcaoPonto decidePonto(const std::optional<DiaPonto> &ontem, const std::optional<DiaPonto> &hoje,
                      const QTime &hora)
{
    // Today's record, once it exists, takes the day's punches in order whatever the hour:
    // otherwise an early-morning punch after a closed record of today would start a second
    // record for the same date.
    if (hoje)
        return AcaoPonto::PreencheHoje;
    if (ontem && madrugada(hora) && ontem->turnoAberto())
        return AcaoPonto::PreencheOntem;
    return AcaoPonto::NovoRegistro;
}
