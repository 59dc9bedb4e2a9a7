#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

// The floor of a punch: the reads and writes a punch needs, issued directly through the
// database's own C interface (sqlite3, libpq) as statements prepared once and run again.
// One punch: the employee by code; then, in one write transaction taken as the terminal
// takes it, the employee's records of the day before and of the day, the next Numero and a
// new record or the next slot of the day's record, and the punch journal's last entry and a
// new one. No window, no engine, no checks beyond what the decision needs.
class Piso
{
public:
    virtual ~Piso() = default;
    // Records one punch; false when the employee does not exist or the day is full.
    virtual bool bate(const QString &codigo, const QDateTime &momento) = 0;

    // The floor on the SQLite file of a data folder, with the terminal's journal mode and
    // sync; or on the server the data folder's connection file names.
    static std::unique_ptr<Piso> sqlite(const QString &arquivo);
    static std::unique_ptr<Piso> postgres(const QString &pasta);
};
