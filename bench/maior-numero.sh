#!/bin/bash
# What reading the greatest day-record number costs on a large table, on SQLite and on
# PostgreSQL: the look-up the punch makes (the index on the numeric value), the greatest
# text (the plain index on Numero, which a number without its leading zeros defeats) and a
# scan of the whole table by value (what the punch would pay without the index), each as a
# ratio to the look-up. Also the one-off cost of building the index in a folder made before
# it existed. Needs sqlite3 and the PostgreSQL server binaries (scripts/dependencias.sh).
#
#   bench/maior-numero.sh [RECORDS]        (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
linhas=${1:-1000000}
pasta=$(mktemp -d /tmp/maior-numero.XXXXXX)
trap 'ponto_pg_teste_para >/dev/null 2>&1 || true; rm -rf "$pasta"' EXIT
valor="(CASE WHEN length(Numero) BETWEEN 1 AND 18 AND ltrim(Numero, '0123456789') = '' THEN CAST(Numero AS BIGINT) END)"
novo="SELECT Numero FROM EPontos WHERE $valor IS NOT NULL ORDER BY $valor DESC LIMIT 1"
antigo="SELECT MAX(Numero) FROM EPontos"
varredura="SELECT MAX($valor) FROM EPontos NOT INDEXED"
repeticoes=100000

# SQLite: each query run $repeticoes times inside one statement (a correlated subquery is
# evaluated again for every row), minus the bare loop.
banco=$pasta/m.sqlite
sqlite3 "$banco" "CREATE TABLE EPontos (Numero VARCHAR(10), Data DATE, Registro INTEGER PRIMARY KEY AUTOINCREMENT);
CREATE UNIQUE INDEX EPontosNumero ON EPontos (Numero);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $linhas)
INSERT INTO EPontos (Numero, Data) SELECT printf('%010d', i), '2026-01-01' FROM n;
INSERT INTO EPontos (Numero) VALUES ('99'), ('ABC');"
tempo_sqlite() { # seconds of one statement
    printf '.timer on\n%s;\n' "$1" | sqlite3 "$banco" 2>&1 |
        sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p' | tail -n1
}
laco="WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $repeticoes) SELECT count(*) FROM n"
criacao=$(tempo_sqlite "CREATE INDEX EPontosNumeroValor ON EPontos ($valor)")
t_laco=$(tempo_sqlite "$laco WHERE i > 0")
t_novo=$(tempo_sqlite "$laco WHERE (${novo/WHERE/WHERE i > 0 AND}) IS NOT NULL")
t_antigo=$(tempo_sqlite "$laco WHERE ($antigo WHERE i > 0) IS NOT NULL")
t_varre=$(tempo_sqlite "$varredura")
awk -v n="$linhas" -v r=$repeticoes -v l="$t_laco" -v a="$t_novo" -v b="$t_antigo" -v c="$t_varre" -v i="$criacao" 'BEGIN {
    novo = (a - l) / r * 1e6; antigo = (b - l) / r * 1e6; varre = c * 1e6;
    printf "SQLite, %d records: look-up by value %.2f us; greatest text %.2f us (%.2f); scan by value %.0f us (%.0f); index built once in %.2f s\n",
        n, novo, antigo, antigo / novo, varre, varre / novo, i }'

# PostgreSQL: pgbench, prepared statements, one client; a bare SELECT 1 for the round trip.
source scripts/servidor-pg-teste.sh
ponto_pg_teste_inicia >/dev/null
psql=("$PONTO_PG_BIN/psql" -qAt -h "$PONTO_PG_PASTA" -p "$PONTO_PG_PORTA" -U postgres -d postgres)
"${psql[@]}" -c "CREATE TABLE EPontos (Numero VARCHAR(10) COLLATE \"C\", Data DATE, Registro SERIAL PRIMARY KEY)" \
    -c "CREATE UNIQUE INDEX EPontosNumero ON EPontos (Numero)" \
    -c "INSERT INTO EPontos (Numero, Data) SELECT lpad(i::text, 10, '0'), DATE '2026-01-01' FROM generate_series(1, $linhas) i" \
    -c "INSERT INTO EPontos (Numero) VALUES ('99'), ('ABC')" -c "ANALYZE EPontos"
criacao=$("${psql[@]}" -c '\timing on' -c "CREATE INDEX EPontosNumeroValor ON EPontos ($valor)" |
    sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p' | awk '{ print $1 / 1000 }')
latencia() { # ms per run of one statement
    echo "$1;" >"$pasta/q.sql"
    "$PONTO_PG_BIN/pgbench" -n -h "$PONTO_PG_PASTA" -p "$PONTO_PG_PORTA" -U postgres -M prepared \
        -t 20000 -f "$pasta/q.sql" postgres 2>/dev/null | sed -n 's/^latency average = \([0-9.]*\) ms/\1/p'
}
t_ida=$(latencia "SELECT 1")
t_novo=$(latencia "$novo")
t_antigo=$(latencia "$antigo")
t_varre=$("${psql[@]}" -c "SET enable_indexscan = off" -c "SET enable_bitmapscan = off" \
    -c "EXPLAIN ANALYZE $novo" | sed -n 's/^Execution Time: \([0-9.]*\) ms/\1/p')
awk -v n="$linhas" -v r="$t_ida" -v a="$t_novo" -v b="$t_antigo" -v c="$t_varre" -v i="$criacao" 'BEGIN {
    printf "PostgreSQL, %d records: look-up by value %.3f ms (round trip %.3f); greatest text %.3f ms (%.2f); scan by value %.1f ms (%.0f); index built once in %.2f s\n",
        n, a, r, b, b / a, c, c / a, i }'
