#pragma once

#include <QString>
#include <QtGlobal>

class BancoDados;

// The punch as a function on the database server: the decision and every write of one punch
// (the day records of yesterday and today, the next Numero, the slot or the new record, the
// journal entry with its two chains, the CPF check of a legal register and the journaled
// punch that found the day's slots filled) in one call, which takes the installation's write
// lock itself. A station far from the server then holds the lock only for the server's own
// work, not for a dozen round trips. RegistroPonto calls it on PostgreSQL; SQLite runs the
// same steps in the program (the two are kept equal by tests that run both).
//
// The function's name carries its version. A program that changes what the function does
// gives it a new version, so that stations of both versions can punch on one server during an
// update, each with its own function; a function of the same name whose text differs from
// the program's (changed by hand) is replaced at the next punch.
namespace BatidaServidor {

// The greatest journal number, as DiarioPonto::kUltimoNsr (the legal file's nine digits).
inline constexpr qint64 kUltimoNsr = 999999999;

// The function's name, version included.
QString nome();
// Its "CREATE OR REPLACE FUNCTION" statement.
QString sqlCria();
// The MD5 of its body as the server keeps it (pg_proc.prosrc), in hexadecimal.
QString md5Corpo();

// True when the server has the function with this program's text, and the journal table and
// the indexes on the numbers' values that it reads. One statement; a connection that found
// them once need not ask again (see RegistroPonto, which installs what is missing).
bool instalada(BancoDados &banco);

} // namespace BatidaServidor
