#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

// The engine's one session per process: the aliases that name data folders, the network
// control folder, the busy cursor while queries run, and the table passwords it holds.
// Aliases live in memory for this run only; nothing of the session is ever written to disk.
class Sessao
{
public:
    static Sessao &padrao();

    // Kept for callers that set it; the session never has a permanent configuration to write.
    void defineSomenteSessao(bool somenteSessao) { m_somenteSessao = somenteSessao; }
    bool somenteSessao() const { return m_somenteSessao; }

    // Adds (or replaces) an alias for a data folder. Raises Erro for an empty name or
    // an unknown driver.
    void adicionaAlias(const QString &nome, const QString &pasta,
                       const QString &driver = QStringLiteral("PARADOX"));
    bool temAlias(const QString &nome) const;
    // The folder of an alias; raises Erro when the alias is unknown.
    QString pastaDoAlias(const QString &nome) const;

    void definePastaControleRede(const QString &pasta) { m_pastaControleRede = pasta; }
    QString pastaControleRede() const { return m_pastaControleRede; }

    // While on, every query shows the busy cursor through the hook the GUI installs.
    void defineCursorOcupado(bool ligado) { m_cursorOcupado = ligado; }
    using GanchoCursor = std::function<void(bool ocupado)>;
    void defineGanchoCursor(GanchoCursor gancho) { m_ganchoCursor = std::move(gancho); }
    void indicaOcupado(bool ocupado) const;

    // Table passwords: a protected table opens only while the session holds its password.
    void adicionaSenha(const QString &senha);
    const QSet<QString> &senhas() const { return m_senhas; }

    // Forgets aliases, passwords and settings (a fresh session; used by tests).
    void limpa();

private:
    bool m_somenteSessao = false;
    QHash<QString, QString> m_aliases; // upper-cased name -> folder
    QString m_pastaControleRede;
    bool m_cursorOcupado = false;
    GanchoCursor m_ganchoCursor;
    QSet<QString> m_senhas;
};

// Marks the session busy for the life of a scope: the cursor turns to the hourglass while a
// query runs and back when it ends, also when it ends with an error.
class Ocupado
{
public:
    explicit Ocupado(const Sessao &sessao) : m_sessao(sessao) { m_sessao.indicaOcupado(true); }
    ~Ocupado() { m_sessao.indicaOcupado(false); }
    Ocupado(const Ocupado &) = delete;
    Ocupado &operator=(const Ocupado &) = delete;

private:
    const Sessao &m_sessao;
};
