#!/usr/bin/env bash
# The screenshots of the terminal at 100 % and 200 % scaling in docs/instalacao.md:
# docs/terminal-100.png and docs/terminal-200.png. Each is a real window under Xvfb with
# openbox's title bar, scaled by QT_SCALE_FACTOR as a station's desktop scaling would, after
# employee 1 typed the code (name, photo and the password prompt showing).
#
# usage: scripts/capturas.sh [BUILD_FOLDER]    (default: build; build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencias.sh
ponto_instala_dependencias xvfb openbox imagemagick xdotool

BUILD=${1:-build}
[ -x "$BUILD/ponto" ] && [ -x "$BUILD/ponto-admin" ] || {
    echo "build first: $BUILD/ponto and $BUILD/ponto-admin are missing" >&2
    exit 1
}
TRAB=$(mktemp -d /tmp/ponto-capturas.XXXXXX)
XVFB_PID=
OPENBOX_PID=
PONTO_PID=
encerra() {
    local p
    for p in $PONTO_PID $OPENBOX_PID $XVFB_PID; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    PONTO_PID= OPENBOX_PID= XVFB_PID=
}
trap 'encerra; rm -rf "$TRAB"' EXIT

# A program folder of its own: the programs, a demo data folder and the station settings
# that point at it, so that the terminal opens without the first start's dialog.
cp "$BUILD/ponto" "$BUILD/ponto-admin" "$TRAB/"
QT_QPA_PLATFORM=offscreen "$TRAB/ponto-admin" criar "$TRAB/BDados" --demo >/dev/null
secao="TelaConfigBdeVodido-$(hostname)"
printf '[%s]\nDiretorioPadrao=%s\nDiretorioUser=%s\n' "$secao" "$TRAB/BDados" "$TRAB/BDados" \
    >"$TRAB/ponto.dat"

captura() {
    local fator=$1 saida=$2 janela
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 3>"$TRAB/display" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$TRAB/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(tr -d '\n' <"$TRAB/display")
    openbox >/dev/null 2>&1 &
    OPENBOX_PID=$!
    sleep 1
    rm -f "$TRAB/CronimarVodido.ini" # the designed place, centred
    QT_SCALE_FACTOR=$fator LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8 "$TRAB/ponto" \
        >"$TRAB/ponto.log" 2>&1 &
    PONTO_PID=$!
    janela=$(timeout 30 xdotool search --sync --onlyvisible --name 'Sistema Integrado de Pontos' |
        head -n1)
    xdotool windowactivate --sync "$janela"
    sleep 0.5
    xdotool type --delay 80 1
    xdotool key Return
    sleep 1.5
    # The root is black: trimming it leaves the window with its frame.
    import -window root "$TRAB/tela.png"
    convert "$TRAB/tela.png" -trim +repage "$saida"
    echo "$saida: $(identify -format '%wx%h' "$saida")"
    encerra
}

captura 1 docs/terminal-100.png
captura 2 docs/terminal-200.png
