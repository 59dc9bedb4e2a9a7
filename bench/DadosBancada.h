#pragma once

#include "data/ConexaoServidor.h"
#include "tests/apoio/BancoTeste.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The data folders the benchmark punches on: the tables of a large company, `linhas` day
// records spread over the past years and kEmpregados employees, on SQLite or on the
// PostgreSQL server named by PONTO_TESTE_PG. A folder is made once and kept (generating
// millions of rows takes minutes); every run first removes what earlier runs punched.
namespace DadosBancada {

inline constexpr int kEmpregados = 1500;
inline const QString kSenha = QStringLiteral("1234");
// The benchmark punches from this day on; the generated records all lie before it.
inline const QDate kPrimeiroDia = QDate(2026, 12, 14);

inline const QString &kSqlite = BancoTeste::kSqlite;
inline const QString &kPostgres = BancoTeste::kPostgres;

// "000042" for employee 42.
QString codigo(int empregado);

// The data folder of `backend` with `linhas` day records under `raiz`, made when missing or
// incomplete, and emptied of earlier benchmark punches. Prints what it does.
QString preparaPasta(const QString &raiz, const QString &backend, qint64 linhas);

// The server connection of a data folder on PostgreSQL, as the folder's file names it.
ConexaoServidor conexaoDaPasta(const QString &pasta);

// The program folder of a terminal on `pasta`: the station settings file beside the program
// path that is returned, holding this computer's two folders.
QString preparaPrograma(const QString &raiz, const QString &nome, const QString &pasta);

// The moments and employees of a run of punches: `empregados` employees from `primeiro` on,
// each punching the six slots of a day in turn (08:00, 12:00, 13:00, 18:00, 19:00, 20:00),
// one day after the other. The first of every six punches appends a day record, the others
// fill a slot of it, as on a real day.
class Sequencia
{
public:
    Sequencia(int primeiro, int empregados) : m_primeiro(primeiro), m_empregados(empregados) {}
    struct Batida
    {
        QString codigo;
        QDateTime momento;
    };
    Batida proxima();

private:
    int m_primeiro;
    int m_empregados;
    qint64 m_indice = 0;
};

} // namespace DadosBancada
