#include "data/CargaTabela.h"

#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/Sql.h"

namespace CargaTabela {

void insereLinhas(BancoDados &banco, const DefTabela &def, const QList<const DefCampo *> &colunas,
                  const QList<QVariantList> &linhas, const QList<int> &registros)
{
    if (colunas.isEmpty())
        return;
    QStringList nomes;
    for (const DefCampo *c : colunas)
        nomes << c->nome;
    QSqlQuery q = Sql::prepara(banco.conexao(), Sql::textoInsercao(def.nome, nomes));
    for (int i = 0; i < linhas.size(); ++i) {
        const QVariantList &linha = linhas.at(i);
        for (int c = 0; c < linha.size(); ++c)
            q.addBindValue(banco.dialeto().paraColuna(linha.at(c), colunas.at(c)->tipo));
        if (!q.exec())
            throw Erro(QStringLiteral("%1, registro %2: %3")
                           .arg(def.nome)
                           .arg(registros.at(i))
                           .arg(erroDeBanco(q.lastError()).mensagem()));
    }
    // Row keys copied from the old table: the next key must come after them.
    if (colunas.contains(def.campo(def.chave)))
        banco.dialeto().acertaAutoNumeracao(banco.conexao(), def.nome, def.chave);
}

void permiteRepetidos(BancoDados &banco, const DefTabela &def, const QString &campo)
{
    // Statements on the tables' structure run as they stand: the server cannot prepare them.
    for (const DefIndice &indice : def.indices) {
        if (indice.unico && indice.campos == QStringList{campo}) {
            Sql::executaSemPreparar(banco.conexao(),
                                    QStringLiteral("DROP INDEX %1").arg(indice.nome));
            Sql::executaSemPreparar(
                banco.conexao(),
                QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(indice.nome, def.nome, campo));
        }
    }
}

} // namespace CargaTabela
