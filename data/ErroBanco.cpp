#include "data/ErroBanco.h"

#include <QRegularExpression>

ErroBanco erroDeBanco(const QSqlError &erro)
{
    QString texto = erro.databaseText().trimmed();
    // PostgreSQL's text starts with the severity and ends with the SQLSTATE in parentheses,
    // which the code already carries: the message keeps what a person reads.
    static const QRegularExpression severidade(
        QStringLiteral("^(ERROR|FATAL|PANIC|ERRO|PÂNICO):\\s+"));
    static const QRegularExpression sqlstate(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)$"));
    texto.remove(severidade);
    texto.remove(sqlstate);
    if (texto.isEmpty())
        texto = erro.driverText().trimmed();
    if (texto.isEmpty())
        texto = QStringLiteral("Erro desconhecido do banco de dados");
    return ErroBanco(texto.trimmed(), erro.nativeErrorCode());
}
