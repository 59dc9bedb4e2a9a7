#pragma once

#include "data/ConexaoServidor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Brings the tables of the suite's older programs (Paradox files Funcionar.DB with its
// photos in Funcionar.MB, Parametro.DB, Usuarios.DB and EPontos.db, names in any letter
// case) into a new data folder, in one transaction: everything arrives or nothing does.
namespace ImportaParadox {

struct Opcoes
{
    // The password the old tables are protected with; the built-in table password when
    // empty. A protected table is read only with its own password.
    QString senha;
    // Leave out the rows that cannot be converted instead of refusing the whole import.
    bool ignorarErros = false;
    // Tables on a PostgreSQL server instead of the embedded database.
    std::optional<ConexaoServidor> servidor;
};

// A value that could not be converted: where it is and why.
struct Problema
{
    QString tabela;
    int registro = 0; // from 1, in the file's order
    QString coluna;
    QString valor;
    QString motivo;

    QString texto() const;
};

struct Contagem
{
    QString tabela;
    int lidos = 0;
    int gravados = 0;
    int recusados = 0;
};

struct Relatorio
{
    bool concluida = false; // the new folder was written
    QList<Contagem> tabelas;
    QList<Problema> problemas;
    QStringList avisos; // ignored or missing columns, repeated day-record numbers
};

// Reads the old tables from `origem` and, unless a row cannot be converted (and
// `ignorarErros` is off), writes them into the new data folder `pasta`. Raises Erro when a
// table is missing or unreadable, a password does not open a protected table, or the
// folder cannot be created; a refused import returns with `concluida` false and the
// problems named, and writes nothing.
Relatorio importa(const QString &origem, const QString &pasta, const Opcoes &opcoes);

} // namespace ImportaParadox
