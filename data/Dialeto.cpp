#include "data/Dialeto.h"

QVariant Dialeto::paraColuna(const QVariant &valor, TipoCampo tipo) const
{
    if (valor.isNull() && tipo == TipoCampo::Grafico)
        return QVariant(QMetaType(QMetaType::QByteArray));
    return paraBanco(valor, tipo);
}

QString Dialeto::sqlCriaTabela(const Dialeto &dialeto, const DefTabela &tabela)
{
    QStringList colunas;
    for (const DefCampo &campo : tabela.campos)
        colunas << campo.nome + QLatin1Char(' ') + dialeto.tipoDeclarado(campo);
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(tabela.nome, colunas.join(QStringLiteral(", ")));
}

QStringList Dialeto::sqlCriaIndices(const DefTabela &tabela)
{
    QStringList sql;
    for (const DefIndice &indice : tabela.indices) {
        sql << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(indice.unico ? QStringLiteral("UNIQUE ") : QString(), indice.nome,
                        tabela.nome, indice.campos.join(QStringLiteral(", ")));
    }
    return sql;
}
