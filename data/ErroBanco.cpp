#include "data/ErroBanco.h"

Erro erroDeBanco(const QSqlError &erro)
{
    QString texto = erro.databaseText().trimmed();
    if (texto.isEmpty())
        texto = erro.driverText().trimmed();
    if (texto.isEmpty())
        texto = QStringLiteral("Erro desconhecido do banco de dados");
    return Erro(texto);
}
