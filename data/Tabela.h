#pragma once

#include "data/BancoDados.h"
#include "data/Campo.h"
#include "data/Esquema.h"

#include <QSqlRecord>

// A table of the data folder opened through the engine: checked against its declared
// columns on opening, ordered by one index field, searched by exact key, read one current
// row at a time. The current row is read when the table moves and kept until it moves again.
class Tabela
{
public:
    Tabela(BancoDados &banco, const QString &nomeTabela);

    void defineCampoIndice(const QString &campo) { m_campoIndice = campo; }

    // Checks the stored table (every declared column with its type, the required index, the
    // table password) and stands on its first row. Raises Erro naming what is wrong.
    void abre();
    void fecha();
    bool ativa() const { return m_ativa; }

    // Exact match of the value on the index field. Found: the table stands on that row.
    // Not found: the table stays where it was.
    bool localizaChave(const QString &valor);

    bool temLinha() const { return m_temLinha; }
    // A column of the current row; raises Erro for a closed table or an unknown column.
    Campo campo(const QString &nome) const;

    const DefTabela &definicao() const { return *m_def; }
    const QString &nome() const { return m_nome; }

    // Checks a stored table against its definition without opening it (also used by the
    // tool before writing). Raises Erro naming the first difference.
    static void verificaEstrutura(const BancoDados &banco, const DefTabela &def,
                                  const QString &campoIndice);

private:
    void verificaSenha() const;
    bool leLinha(const QString &sql, const QVariant &valor);

    BancoDados &m_banco;
    QString m_nome;
    const DefTabela *m_def = nullptr;
    QString m_campoIndice;
    bool m_ativa = false;
    bool m_temLinha = false;
    QSqlRecord m_linha;
};
