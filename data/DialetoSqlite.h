#pragma once

#include "data/Dialeto.h"

// SQLite: the embedded default, one database file in the data folder. Dates and times are
// stored as ISO texts ("2026-12-12", "08:00:00"), which sort and compare as they should.
class DialetoSqlite : public Dialeto
{
public:
    // How long a statement waits for another station's lock before SQLite reports it busy.
    static constexpr int kEsperaOcupadoMs = 10000;
    // The wait in force, kEsperaOcupadoMs unless changed; a change applies to every
    // connection from the next statement that waits (tests shorten it).
    static int esperaOcupadoMs();
    static void defineEsperaOcupadoMs(int milissegundos);

    QString nomeDriverQt() const override { return QStringLiteral("QSQLITE"); }
    void preparaConexao(const QSqlDatabase &db) const override;
    QString tipoDeclarado(const DefCampo &campo) const override;
    bool tabelaExiste(const QSqlDatabase &db, const QString &tabela) const override;
    QList<Coluna> colunas(const QSqlDatabase &db, const QString &tabela) const override;
    QStringList primeirasColunasDosIndices(const QSqlDatabase &db,
                                           const QString &tabela) const override;
    QVariant iniciaEscrita(const QSqlDatabase &db) const override;
    QVariant paraBanco(const QVariant &valor, TipoCampo tipo) const override;
    QVariant doBanco(const QVariant &valor, TipoCampo tipo) const override;
    bool falhaPassageira(const QString &codigoNativo) const override;
    TipoFalha tipoDeFalha(const QString &codigoNativo) const override;
    bool confirmacaoPodeTerPassado(const QString &codigoNativo) const override;
    // The extended result code of the connection's last failure, as the native code of a
    // failure (the driver reports the primary code only).
    static QString codigoEstendido(const QSqlDatabase &db);
    void limitaEsperas(const QDeadlineTimer &prazo) const override;
    // SQLite keeps its key sequence up to date with every row inserted.
    void acertaAutoNumeracao(const QSqlDatabase &, const QString &, const QString &) const override
    {}
    QVariant chaveInserida(const QSqlDatabase &db, const QString &tabela,
                           const QString &campoChave) const override;
};
