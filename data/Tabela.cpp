#include "data/Tabela.h"

#include "common/Erro.h"
#include "data/ErroBanco.h"
#include "data/SenhaTabelas.h"
#include "data/Sql.h"

#include <QSqlQuery>

Tabela::Tabela(BancoDados &banco, const QString &nomeTabela)
    : m_banco(banco), m_nome(nomeTabela), m_def(Esquema::porNome(nomeTabela))
{
    if (!m_def)
        throw Erro(QStringLiteral("Tabela desconhecida: %1").arg(nomeTabela));
}

void Tabela::verificaEstrutura(const BancoDados &banco, const DefTabela &def,
                               const QString &campoIndice)
{
    const QSqlDatabase db = banco.conexao();
    const Dialeto &dialeto = banco.dialeto();
    if (!dialeto.tabelaExiste(db, def.nome))
        throw Erro(QStringLiteral("A tabela %1 não existe no banco de dados").arg(def.nome));

    const QList<Dialeto::Coluna> colunas = dialeto.colunas(db, def.nome);
    for (const DefCampo &esperado : def.campos) {
        const Dialeto::Coluna *achada = nullptr;
        for (const Dialeto::Coluna &c : colunas) {
            if (c.nome.compare(esperado.nome, Qt::CaseInsensitive) == 0)
                achada = &c;
        }
        if (!achada)
            throw Erro(
                QStringLiteral("A tabela %1 não tem o campo %2").arg(def.nome, esperado.nome));
        if (!achada->tipo || achada->tipo->tipo != esperado.tipo ||
            achada->tipo->tamanho != esperado.tamanho) {
            const QString atual =
                achada->tipo ? achada->tipo->descricaoTipo() : achada->tipoDeclarado;
            throw Erro(QStringLiteral("O campo %1 da tabela %2 é do tipo %3; o esperado é %4")
                           .arg(esperado.nome, def.nome, atual, esperado.descricaoTipo()));
        }
    }

    QStringList exigidos;
    if (!def.campoIndice.isEmpty())
        exigidos << def.campoIndice;
    if (!campoIndice.isEmpty())
        exigidos << campoIndice;
    const QStringList indices = dialeto.primeirasColunasDosIndices(db, def.nome);
    for (const QString &campo : exigidos) {
        if (!indices.contains(campo.toLower()))
            throw Erro(
                QStringLiteral("A tabela %1 não tem índice sobre o campo %2").arg(def.nome, campo));
    }
}

void Tabela::verificaSenha() const
{
    const QSqlDatabase db = m_banco.conexao();
    if (!m_banco.dialeto().tabelaExiste(db, Esquema::kTabelaProtecao))
        return;
    QSqlQuery q =
        Sql::executa(db,
                     QStringLiteral("SELECT Verificador FROM %1 WHERE lower(Tabela) = lower(?)")
                         .arg(Esquema::kTabelaProtecao),
                     {m_def->nome});
    if (!q.next())
        return;
    const QString verificador = q.value(0).toString();
    for (const QString &senha : m_banco.sessao().senhas()) {
        if (SenhaTabelas::verificador(m_def->nome, senha) == verificador)
            return;
    }
    throw Erro(QStringLiteral("A tabela %1 é protegida por senha e a sessão não tem a senha")
                   .arg(m_def->nome));
}

bool Tabela::leLinha(const QString &sql, const QVariant &valor)
{
    Ocupado ocupado(m_banco.sessao());
    const std::shared_ptr<QSqlQuery> q = m_banco.preparada(sql);
    if (valor.isValid())
        q->addBindValue(valor);
    m_banco.executa(q);
    const bool achou = q->next();
    if (achou) {
        m_linha = q->record();
        m_temLinha = true;
    }
    q->finish();
    return achou;
}

void Tabela::abre()
{
    fecha();
    if (!m_campoIndice.isEmpty() && !m_def->campo(m_campoIndice))
        throw Erro(QStringLiteral("O campo de índice %1 não pertence à tabela %2")
                       .arg(m_campoIndice, m_def->nome));
    m_banco.executaLeitura([this] {
        verificaEstrutura(m_banco, *m_def, m_campoIndice);
        verificaSenha();
        const QString ordem = m_campoIndice.isEmpty() ? m_def->chave : m_campoIndice;
        m_temLinha = false;
        m_linha = QSqlRecord();
        leLinha(QStringLiteral("SELECT * FROM %1 ORDER BY %2 LIMIT 1").arg(m_def->nome, ordem), {});
    });
    m_ativa = true;
}

void Tabela::fecha()
{
    m_ativa = false;
    m_temLinha = false;
    m_linha = QSqlRecord();
}

bool Tabela::localizaChave(const QString &valor)
{
    if (!m_ativa)
        throw Erro(QStringLiteral("A tabela %1 não está aberta").arg(m_def->nome));
    if (m_campoIndice.isEmpty())
        throw Erro(QStringLiteral("A tabela %1 não tem campo de índice definido").arg(m_def->nome));
    // The index field name is one of the definition's own columns, checked on opening.
    bool achou = false;
    m_banco.executaLeitura([&] {
        achou = leLinha(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3 LIMIT 1")
                            .arg(m_def->nome, m_def->campo(m_campoIndice)->nome, m_def->chave),
                        valor);
    });
    return achou;
}

Campo Tabela::campo(const QString &nome) const
{
    if (!m_ativa)
        throw Erro(QStringLiteral("A tabela %1 não está aberta").arg(m_def->nome));
    const int indice = m_linha.indexOf(nome);
    if (m_temLinha && indice < 0)
        throw Erro(QStringLiteral("Campo %1 não encontrado na tabela %2").arg(nome, m_def->nome));
    if (!m_temLinha && !m_def->campo(nome))
        throw Erro(QStringLiteral("Campo %1 não encontrado na tabela %2").arg(nome, m_def->nome));
    if (!m_temLinha)
        return Campo(nome, QVariant());
    const DefCampo *def = m_def->campo(nome);
    const QVariant valor = m_linha.value(indice);
    return Campo(nome, def ? m_banco.dialeto().doBanco(valor, def->tipo) : valor);
}
