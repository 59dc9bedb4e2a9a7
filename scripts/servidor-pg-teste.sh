# A PostgreSQL server of the tests' own: started in a temporary folder, listening only on a
# Unix socket in that folder, with durability switched off (the tests kill clients, never
# the server). Sourced by ./test; the tests find it through PONTO_TESTE_PG.
#
#   ponto_pg_teste_inicia   starts it and exports PONTO_TESTE_PG
#   ponto_pg_teste_para     stops it and removes the folder (safe to call twice)
#
# As root the server runs as the user "postgres" that Debian's package creates.

PONTO_PG_PORTA=5499

# Runs a command as the server's user, inside the server's folder (the user "postgres" may
# not be allowed into the folder ./test runs in).
ponto_pg_teste_como() {
    (
        cd "$PONTO_PG_PASTA"
        if [ "$(id -u)" -eq 0 ]; then
            runuser -u postgres -- "$@"
        else
            "$@"
        fi
    )
}

ponto_pg_teste_inicia() {
    local bin
    bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
    if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
        echo "PostgreSQL não está instalado (falta initdb em /usr/lib/postgresql)" >&2
        return 1
    fi
    PONTO_PG_BIN=$bin
    PONTO_PG_PASTA=$(mktemp -d /tmp/ponto-pg.XXXXXX)
    [ "$(id -u)" -eq 0 ] && chown postgres: "$PONTO_PG_PASTA"
    local dados=$PONTO_PG_PASTA/dados
    if ! ponto_pg_teste_como "$bin/initdb" -D "$dados" -U postgres -A trust -E UTF8 \
        --no-locale --no-sync >"$PONTO_PG_PASTA/initdb.log" 2>&1; then
        cat "$PONTO_PG_PASTA/initdb.log" >&2
        return 1
    fi
    # Members of ponto_com_senha must give their password, so that the tests can check a
    # connection file's password for real; everyone else comes in on the socket.
    ponto_pg_teste_como sh -c "printf '%s\n' \
        'local all +ponto_com_senha scram-sha-256' \
        'local all all trust' > '$dados/pg_hba.conf'"
    if ! ponto_pg_teste_como "$bin/pg_ctl" -D "$dados" -l "$PONTO_PG_PASTA/servidor.log" -w \
        -t 60 -o "-c listen_addresses='' -k $PONTO_PG_PASTA -p $PONTO_PG_PORTA -c fsync=off \
        -c synchronous_commit=off -c full_page_writes=off -c max_connections=150" \
        start >/dev/null; then
        cat "$PONTO_PG_PASTA/servidor.log" >&2
        return 1
    fi
    "$bin/psql" -q -h "$PONTO_PG_PASTA" -p "$PONTO_PG_PORTA" -U postgres -d postgres \
        -c "CREATE ROLE ponto_com_senha NOLOGIN" >/dev/null
    export PONTO_TESTE_PG="host=$PONTO_PG_PASTA port=$PONTO_PG_PORTA dbname=postgres user=postgres"
    echo "Servidor PostgreSQL de teste em $PONTO_PG_PASTA (porta $PONTO_PG_PORTA)"
}

ponto_pg_teste_para() {
    [ -n "${PONTO_PG_PASTA:-}" ] || return 0
    if [ -f "$PONTO_PG_PASTA/dados/postmaster.pid" ]; then
        ponto_pg_teste_como "$PONTO_PG_BIN/pg_ctl" -D "$PONTO_PG_PASTA/dados" -m immediate \
            -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$PONTO_PG_PASTA"
    PONTO_PG_PASTA=
    unset PONTO_TESTE_PG
}
