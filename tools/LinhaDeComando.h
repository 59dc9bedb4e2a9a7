#pragma once

#include "data/BancoDados.h"
#include "data/Esquema.h"
#include "data/Sessao.h"

#include <QDate>
#include <QMap>
#include <QStringList>

// What every back-office command shares: reading its command line and opening the data folder
// it names.

// A usage error: the command line itself is wrong (exit code 2).
struct ErroUso
{
    QString mensagem;
};

// A command line after the command word: positional words (the folder first), options with a
// value, flags, and further free words where the command takes them.
struct Argumentos
{
    QStringList livres;
    QMap<QString, QString> opcoes;
    QStringList marcas;

    const QString &pasta() const { return livres.first(); }
    bool tem(const QString &nome) const { return opcoes.contains(nome) || marcas.contains(nome); }
    QString opcao(const QString &nome) const { return opcoes.value(nome); }
    // The value of an option the command cannot do without; raises ErroUso when missing.
    QString exige(const QString &nome) const;
};

// Reads a command line: the words named in `posicionais` (at least those, in order), options
// taking a value, flags, and more free words only when `maisLivres`. Anything else, a missing
// value or an option given twice raises ErroUso.
Argumentos leArgumentos(const QStringList &args, const QStringList &posicionais,
                        const QStringList &comValor, const QStringList &marcas,
                        bool maisLivres = false);

// A date option given as AAAA-MM-DD; an invalid date when the option is absent. Raises ErroUso
// for any other text.
QDate leData(const Argumentos &a, const QString &opcao);

// Writes a file whole or not at all (a scratch file renamed into place). Raises Erro naming
// the file.
void gravaArquivo(const QString &destino, const QByteArray &conteudo);

// An existing data folder opened with the session holding the built-in table password.
struct Pasta
{
    Sessao sessao;
    BancoDados banco{sessao};

    explicit Pasta(const QString &pasta);
    // Checks the stored table a command is about to use against its definition.
    void verifica(const DefTabela &tabela);
    // After a committed change of a legal register: seals the journal's last entry, as the
    // stations seal their punches. The change stands either way; a seal that could not be
    // written is named in the text returned (empty when sealed or nothing to seal).
    QString selaDiario();
};
