#!/usr/bin/env bash
# Checks the layering of the sources: each folder is one library, and a folder includes
# headers only of its own and of the folders below it, in this order:
#   common -> regras -> assinatura -> data -> comprovante -> ui -> config -> terminal -> app
# and tools (the back-office tool) stands on comprovante and what lies under it. Also checks that no files include each
# other in a circle. Prints every offending include and exits 1; silent and 0 when all hold.
#
# usage: scripts/camadas.sh [SOURCE_FOLDER]    (default: the repository)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A nivel=([common]=1 [regras]=2 [assinatura]=3 [data]=4 [comprovante]=5 [ui]=6 [config]=7
                  [terminal]=8 [app]=9)
# What tools may include: the receipts, the data layer and what lies under them.
declare -A permitidoTools=([common]=1 [regras]=1 [assinatura]=1 [data]=1 [comprovante]=1 [tools]=1)

falhas=0
pares=$(mktemp)
trap 'rm -f "$pares"' EXIT
for pasta in common regras assinatura data comprovante ui config terminal app tools; do
    for arquivo in "$pasta"/*.cpp "$pasta"/*.h; do
        [ -e "$arquivo" ] || continue
        while IFS= read -r incluido; do
            alvo=${incluido%%/*}
            [ -n "${nivel[$alvo]:-}" ] || [ "$alvo" = tools ] || continue
            echo "$arquivo $incluido" >>"$pares"
            if [ "$pasta" = tools ]; then
                ok=${permitidoTools[$alvo]:-}
            elif [ "$alvo" = tools ]; then
                ok=
            else
                [ "${nivel[$alvo]}" -le "${nivel[$pasta]}" ] && ok=1 || ok=
            fi
            if [ -z "$ok" ]; then
                echo "$arquivo inclui $incluido, de uma camada acima"
                falhas=1
            fi
        done < <(sed -n 's/^#include "\([a-z]*\/[^"]*\)".*/\1/p' "$arquivo")
    done
done
# A source and its own header count as one file.
sed -i 's/\.cpp / /; s/\.h / /; s/\.h$//' "$pares"
if ! tsort "$pares" >/dev/null 2>"$pares.laço"; then
    echo "Arquivos que se incluem em círculo:"
    cat "$pares.laço"
    falhas=1
fi
rm -f "$pares.laço"
exit $falhas
