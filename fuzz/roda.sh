#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time.
#
#   fuzz/roda.sh [SECONDS] [TARGET...]
#
# SECONDS per target, 30 when not given; TARGET names such as "configuracao" (all when none
# is given). The build folder is build-fuzz, or PONTO_FUZZ_BUILD. Each target starts from the
# seeds committed in fuzz/corpus/<target>/ (which also hold the inputs of bugs found and
# fixed, replayed at every run) and keeps what it finds in <build folder>/corpus/<target>/;
# a crash is written to <build folder>/achados/. Exits non-zero when any target fails.
set -euo pipefail
cd "$(dirname "$0")/.."

segundos=${1:-30}
shift || true
alvos=("$@")
[ ${#alvos[@]} -eq 0 ] &&
    alvos=(decriptografa horaemsegundos configuracao posicao registroversao identificacao
           tabelaparadox)
build=${PONTO_FUZZ_BUILD:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -DPONTO_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target ponto_fuzz

mkdir -p "$build/achados"
"$build/fuzz/fuzz_sementes" "$build/corpus/registroversao"

# Qt's own allocations that live until the end of the process are not leaks of this program.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

falhas=()
for alvo in "${alvos[@]}"; do
    opcoes=(-max_total_time="$segundos" -timeout=30 -print_final_stats=1
            -artifact_prefix="$build/achados/$alvo-")
    # Every character of the terminal's input is a key press through the real window.
    [ "$alvo" = identificacao ] && opcoes+=(-max_len=256)
    pastas=("$build/corpus/$alvo")
    mkdir -p "${pastas[0]}"
    [ -d "fuzz/corpus/$alvo" ] && pastas+=("fuzz/corpus/$alvo")
    echo "=== fuzz_$alvo: $segundos s"
    if ! "$build/fuzz/fuzz_$alvo" "${opcoes[@]}" "${pastas[@]}" 2>"$build/achados/$alvo.log"; then
        tail -n 60 "$build/achados/$alvo.log"
        falhas+=("$alvo")
    fi
    grep -E '^#[0-9]+[[:space:]]+DONE' \
        "$build/achados/$alvo.log" || true
done

if [ ${#falhas[@]} -ne 0 ]; then
    echo "Fuzz targets that failed: ${falhas[*]} (inputs in $build/achados/)"
    exit 1
fi
