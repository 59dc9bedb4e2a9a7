#include "regras/HorarioPonto.h"

#include "common/Erro.h"
#include "common/Funcoes.h"

#include <cmath>

namespace {

// A margin in whole minutes. nearbyint rounds under the default rounding mode, which is to
// nearest with halves to even.
qint64 minutosInteiros(double margem)
{
    // Beyond this no window of a day changes any more, and the seconds still fit 64 bits.
    constexpr double kLimite = 1e12;
    if (!std::isfinite(margem) || std::fabs(margem) > kLimite)
        throw Erro(QStringLiteral("Margem de horário inválida: %1").arg(margem));
    return static_cast<qint64>(std::nearbyint(margem));
}

} // namespace

QString TextoDoLimite(const QTime &limite)
{
    return limite.isValid() ? limite.toString(QStringLiteral("hh:mm:ss"))
                            : QStringLiteral("00:00:00");
}

bool DentroDoHorario(const QStringList &limites, double antes, double depois, const QTime &agora)
{
    const auto segundoAtual =
        static_cast<quint32>(HoraEmSegundos(agora.toString(QStringLiteral("hh:mm:ss"))));
    for (const QString &limite : limites) {
        const qint64 referencia =
            HoraEmSegundos(limite.isEmpty() ? QStringLiteral("00:00:00") : limite);
        // Taken as unsigned 32-bit values, a negative start wraps above every second of the
        // day; the window then never opens.
        const auto inicio = static_cast<quint32>(referencia - 60 * minutosInteiros(antes));
        const auto fim = static_cast<quint32>(referencia + 60 * minutosInteiros(depois));
        if (inicio < segundoAtual && segundoAtual < fim)
            return true;
    }
    return false;
}
