#pragma once

#include "data/BancoDados.h"
#include "data/Campo.h"
#include "data/Esquema.h"

#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

// A query on the data folder: SQL text with named bound values, whose rows are read whole
// when it opens. A live query (one that names the table its rows come from) can also edit
// its current row and append rows; posting writes only the fields that were set.
//
// Posting an edit is guarded: a field is written only while it still holds the value read,
// so a slot another station filled in the meantime is never overwritten (the post fails
// instead). After a post the row is read again, so values the table fills in are seen.
class Consulta
{
public:
    explicit Consulta(BancoDados &banco);

    void limpaSql();
    void adicionaSql(const QString &linha);
    QString sql() const { return m_sql.join(QLatin1Char('\n')); }
    // A value for the placeholder ":nome" of the text. Values never enter the SQL text.
    void defineParametro(const QString &nome, const QVariant &valor);
    // Makes the query live on a table of the schema: its rows can be edited and appended.
    void defineTabelaViva(const QString &tabela);

    void abre();
    void fecha();
    bool ativa() const { return m_ativa; }
    bool vazia() const { return m_linhas.isEmpty(); }
    int registros() const { return int(m_linhas.size()); }
    void primeiro() { m_atual = 0; }
    // A column of the current row; a query without rows reads every column as null.
    Campo campo(const QString &nome) const;

    enum class Estado
    {
        Navegando,
        Editando,
        Inserindo
    };
    Estado estado() const { return m_estado; }
    void edita();
    void acrescenta();
    void defineCampo(const QString &nome, const QVariant &valor);
    void grava();
    void cancela();

private:
    void exigeAtiva() const;
    void exigeViva() const;
    const DefCampo &campoVivo(const QString &nome) const;
    QSqlRecord leLinhaPorChave(const QVariant &chave) const;
    void gravaEdicao();
    void gravaInsercao();

    BancoDados &m_banco;
    QStringList m_sql;
    QVariantMap m_parametros;
    const DefTabela *m_tabelaViva = nullptr;
    bool m_ativa = false;
    QList<QSqlRecord> m_linhas;
    int m_atual = 0;
    Estado m_estado = Estado::Navegando;
    QList<QPair<QString, QVariant>> m_alteracoes; // in the order they were set
};
