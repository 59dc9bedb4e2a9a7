#include "data/Consulta.h"

#include "common/Erro.h"
#include "data/ErroBanco.h"
#include "data/Sql.h"

#include <QSqlField>
#include <QSqlQuery>

Consulta::Consulta(BancoDados &banco) : m_banco(banco) {}

void Consulta::limpaSql()
{
    m_sql.clear();
    m_parametros.clear();
}

void Consulta::adicionaSql(const QString &linha)
{
    m_sql << linha;
}

void Consulta::defineParametro(const QString &nome, const QVariant &valor)
{
    m_parametros.insert(nome, valor);
}

void Consulta::defineTabelaViva(const QString &tabela)
{
    m_tabelaViva = Esquema::porNome(tabela);
    if (!m_tabelaViva)
        throw Erro(QStringLiteral("Tabela desconhecida: %1").arg(tabela));
}

void Consulta::abre()
{
    fecha();
    Ocupado ocupado(m_banco.sessao());
    m_banco.executaLeitura([this] {
        m_linhas.clear();
        const std::shared_ptr<QSqlQuery> q = m_banco.preparada(sql());
        for (auto it = m_parametros.cbegin(); it != m_parametros.cend(); ++it)
            q->bindValue(QLatin1Char(':') + it.key(), it.value());
        m_banco.executa(q);
        while (q->next())
            m_linhas << q->record();
        q->finish();
    });
    m_atual = 0;
    m_ativa = true;
}

void Consulta::fecha()
{
    m_ativa = false;
    m_linhas.clear();
    m_atual = 0;
    m_estado = Estado::Navegando;
    m_alteracoes.clear();
}

void Consulta::exigeAtiva() const
{
    if (!m_ativa)
        throw Erro(QStringLiteral("A consulta não está aberta"));
}

void Consulta::exigeViva() const
{
    exigeAtiva();
    if (!m_tabelaViva)
        throw Erro(QStringLiteral("A consulta é somente de leitura"));
}

Campo Consulta::campo(const QString &nome) const
{
    exigeAtiva();
    for (const auto &[alterado, valor] : m_alteracoes) {
        if (alterado.compare(nome, Qt::CaseInsensitive) == 0)
            return Campo(nome, valor);
    }
    if (m_estado == Estado::Inserindo || m_linhas.isEmpty()) {
        if (m_tabelaViva && !m_tabelaViva->campo(nome))
            throw Erro(QStringLiteral("Campo %1 não encontrado").arg(nome));
        return Campo(nome, QVariant());
    }
    const QSqlRecord &linha = m_linhas.at(m_atual);
    const int indice = linha.indexOf(nome);
    if (indice < 0)
        throw Erro(QStringLiteral("Campo %1 não encontrado").arg(nome));
    const DefCampo *def = m_tabelaViva ? m_tabelaViva->campo(nome) : nullptr;
    return Campo(nome, def ? m_banco.dialeto().doBanco(linha.value(indice), def->tipo)
                           : linha.value(indice));
}

const DefCampo &Consulta::campoVivo(const QString &nome) const
{
    const DefCampo *def = m_tabelaViva->campo(nome);
    if (!def)
        throw Erro(
            QStringLiteral("Campo %1 não encontrado na tabela %2").arg(nome, m_tabelaViva->nome));
    return *def;
}

void Consulta::edita()
{
    exigeViva();
    if (m_linhas.isEmpty())
        throw Erro(QStringLiteral("Não há registro para editar"));
    m_alteracoes.clear();
    m_estado = Estado::Editando;
}

void Consulta::acrescenta()
{
    exigeViva();
    m_alteracoes.clear();
    m_estado = Estado::Inserindo;
}

void Consulta::defineCampo(const QString &nome, const QVariant &valor)
{
    if (m_estado == Estado::Navegando)
        throw Erro(QStringLiteral("A consulta não está em edição nem em inclusão"));
    const DefCampo &def = campoVivo(nome);
    if (def.tipo == TipoCampo::AutoIncremento)
        throw Erro(QStringLiteral("O campo %1 é preenchido pelo banco de dados").arg(def.nome));
    if (def.tipo == TipoCampo::Alfa && valor.toString().size() > def.tamanho)
        throw Erro(QStringLiteral("O valor '%1' não cabe no campo %2 (máximo de %3 caracteres)")
                       .arg(valor.toString(), def.nome)
                       .arg(def.tamanho));
    for (auto &[alterado, antigo] : m_alteracoes) {
        if (alterado == def.nome) {
            antigo = valor;
            return;
        }
    }
    m_alteracoes.append({def.nome, valor});
}

void Consulta::cancela()
{
    m_alteracoes.clear();
    m_estado = Estado::Navegando;
}

void Consulta::grava()
{
    exigeViva();
    if (m_estado == Estado::Editando)
        gravaEdicao();
    else if (m_estado == Estado::Inserindo)
        gravaInsercao();
    m_alteracoes.clear();
    m_estado = Estado::Navegando;
}

QSqlRecord Consulta::leLinhaPorChave(const QVariant &chave) const
{
    const std::shared_ptr<QSqlQuery> q =
        m_banco.executaGuardada(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                                    .arg(m_tabelaViva->nome, m_tabelaViva->chave),
                                {chave});
    if (!q->next())
        throw Erro(QStringLiteral("O registro gravado não foi encontrado na tabela %1")
                       .arg(m_tabelaViva->nome));
    const QSqlRecord linha = q->record();
    q->finish();
    return linha;
}

void Consulta::gravaEdicao()
{
    if (m_alteracoes.isEmpty())
        return;
    const Dialeto &dialeto = m_banco.dialeto();
    const QSqlRecord &original = m_linhas.at(m_atual);
    const QVariant chave = original.value(m_tabelaViva->chave);

    QStringList colunas;
    QStringList condicoes{m_tabelaViva->chave + QStringLiteral(" = ?")};
    QVariantList valores;
    QVariantList valoresCondicao{chave};
    for (const auto &[nome, valor] : m_alteracoes) {
        const DefCampo &def = campoVivo(nome);
        colunas << nome;
        valores << dialeto.paraBanco(valor, def.tipo);
        const QVariant antigo = original.value(nome);
        if (antigo.isNull()) {
            condicoes << nome + QStringLiteral(" IS NULL");
        } else if (def.tipo == TipoCampo::Alfa && antigo.toString().isEmpty()) {
            condicoes << QStringLiteral("(%1 IS NULL OR %1 = '')").arg(nome);
        } else {
            condicoes << nome + QStringLiteral(" = ?");
            valoresCondicao << dialeto.paraBanco(antigo, def.tipo);
        }
    }
    Ocupado ocupado(m_banco.sessao());
    const std::shared_ptr<QSqlQuery> q = m_banco.preparada(
        Sql::textoAlteracao(m_tabelaViva->nome, colunas, condicoes.join(QStringLiteral(" AND "))));
    for (const QVariant &v : std::as_const(valores))
        q->addBindValue(v);
    for (const QVariant &v : std::as_const(valoresCondicao))
        q->addBindValue(v);
    m_banco.executa(q);
    const int afetadas = q->numRowsAffected();
    q->finish();
    if (afetadas != 1) {
        // Another station changed or removed the row since it was read: show what it holds now.
        m_alteracoes.clear();
        m_estado = Estado::Navegando;
        try {
            m_linhas[m_atual] = leLinhaPorChave(chave);
        } catch (const Erro &) {
        }
        throw Erro(QStringLiteral("O registro foi alterado por outra estação e não foi gravado"));
    }
    m_linhas[m_atual] = leLinhaPorChave(chave);
}

void Consulta::gravaInsercao()
{
    const Dialeto &dialeto = m_banco.dialeto();
    QStringList nomes;
    QVariantList valores;
    for (const auto &[nome, valor] : m_alteracoes) {
        nomes << nome;
        valores << dialeto.paraBanco(valor, campoVivo(nome).tipo);
    }
    Ocupado ocupado(m_banco.sessao());
    m_banco.executaGuardada(Sql::textoInsercao(m_tabelaViva->nome, nomes), valores)->finish();
    const QVariant chave =
        dialeto.chaveInserida(m_banco.conexao(), m_tabelaViva->nome, m_tabelaViva->chave);
    m_linhas.append(leLinhaPorChave(chave));
    m_atual = int(m_linhas.size()) - 1;
}
