#!/usr/bin/env bash
# The Debian package from end to end, on a fresh Debian 12 made with debootstrap:
#
#   1. CPack builds the package twice from the build folder: revision R and revision R+1.
#   2. A minbase bookworm root is made once with debootstrap and kept in a cache folder
#      (PONTO_TESTE_CACHE, /var/cache/ponto-teste); each run works on a copy of it.
#   3. Revision R is installed there with apt, which brings the dependencies from Debian's
#      mirror (--no-install-recommends, so the package's own Depends must be enough).
#   4. A station user, member of the group "ponto", creates a demo data folder in the
#      program folder with the installed ponto-admin and starts the installed terminal
#      (the desktop entry's command) under Xvfb, on the host's X server; xdotool accepts
#      the first start's location dialog and punches employee 1, and ponto-admin registros
#      must show the punch.
#   5. apt upgrades to revision R+1: the station files and the data folder must come through
#      unchanged, and the terminal, started by the autostart entry's command, must go
#      straight to its window (the settings survived) and record a second punch.
#   6. apt-get remove keeps the station files, the data folder and the autostart entry (a
#      conffile); apt-get purge deletes the station files and the autostart entry and keeps
#      only the data folder, unchanged.
#
# The GUI runs inside the root for real (chroot, no test hook): the host's Xvfb socket is
# bound into the root, and xdotool drives the window from outside.
#
# usage: testa-pacote.sh BUILD_FOLDER [CPACK]
# Needs root (chroot, mount) and Debian's mirror; exits 77 (skipped) without root or with
# PONTO_SEM_TESTE_PACOTE set. Installs nothing on the host: ./test does (scripts/dependencias.sh).
# PONTO_TESTE_GUARDA=1 keeps the scratch folder (packages, root, logs) for inspection until the
# next run.
set -euo pipefail

BUILD=$(cd "${1:?usage: testa-pacote.sh BUILD_FOLDER [CPACK]}" && pwd)
CPACK=${2:-cpack}
CACHE=${PONTO_TESTE_CACHE:-/var/cache/ponto-teste}
ESPELHO=${PONTO_TESTE_ESPELHO:-http://deb.debian.org/debian}
ESPELHO_SEGURANCA=${PONTO_TESTE_ESPELHO_SEGURANCA:-http://deb.debian.org/debian-security}
SUITE=bookworm
RAIZ_CACHE=$CACHE/raiz-$SUITE
PASTA=/opt/ponto
USUARIO=estacao
INICIO=$SECONDS

passo() { printf '== [%4ds] %s\n' $((SECONDS - INICIO)) "$*"; }
falha() {
    echo "FALHOU: $*" >&2
    exit 1
}

if [ -n "${PONTO_SEM_TESTE_PACOTE:-}" ]; then
    echo "skipped: PONTO_SEM_TESTE_PACOTE is set"
    exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the package test needs root (debootstrap, chroot, mount)"
    exit 77
fi
for programa in "$CPACK" debootstrap Xvfb xdotool dpkg-deb dpkg-shlibdeps file flock setpriv \
    desktop-file-validate; do
    command -v "$programa" >/dev/null ||
        falha "$programa is missing; ./test installs it (scripts/dependencias.sh)"
done

# ---- Mounts, processes and the scratch folder, all undone on any exit ---------------------

TRAB=
RAIZ=
MONTADOS=()
XVFB_PID=

# The mount points at or below a folder, deepest first.
montagens_em() {
    awk -v p="$1" '$5 == p || index($5, p "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

monta() {
    mount "$@"
    MONTADOS+=("${!#}")
}

desmonta_tudo() {
    local i
    for ((i = ${#MONTADOS[@]} - 1; i >= 0; i--)); do
        umount "${MONTADOS[i]}" 2>/dev/null || umount -l "${MONTADOS[i]}" || true
    done
    MONTADOS=()
}

# Ends the processes whose root is a scratch root: only ones this test started there.
encerra_processos_da_raiz() {
    local alvo=$1 sinal p raiz
    [ -n "$alvo" ] && [ -d "$alvo" ] || return 0
    for sinal in TERM KILL; do
        for p in /proc/[0-9]*; do
            raiz=$(readlink "$p/root" 2>/dev/null) || continue
            if [ "$raiz" = "$alvo" ]; then
                kill -s "$sinal" "${p#/proc/}" 2>/dev/null || true
            fi
        done
        sleep 1
    done
}

# Deletes a folder, but never through a mount: whatever is still mounted below it is
# unmounted first, and the folder is kept when that fails.
remove_arvore() {
    local d=$1 m
    [ -e "$d" ] || return 0
    for m in $(montagens_em "$d"); do
        umount "$m" 2>/dev/null || umount -l "$m" || true
    done
    if [ -n "$(montagens_em "$d")" ]; then
        echo "not deleting $d: something is still mounted there" >&2
        return 1
    fi
    rm -rf --one-file-system "$d"
}

limpa() {
    local codigo=$?
    set +e
    [ -n "$TRAB" ] || exit "$codigo"
    encerra_processos_da_raiz "$RAIZ"
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    desmonta_tudo
    if [ -n "${PONTO_TESTE_GUARDA:-}" ]; then
        echo "kept for inspection: $TRAB"
    else
        remove_arvore "$TRAB"
    fi
    exit "$codigo"
}
# One run at a time on the cache (its root and apt's lists and archives).
mkdir -p "$CACHE"
exec 9>"$CACHE/trava"
flock -w 3600 9 || falha "another package test holds $CACHE/trava"

# The scratch folders live in the cache, under its lock. One that is here while this run
# holds the lock was left by a run that was killed (a CTest time-out) or kept for inspection:
# its processes, its Xvfb and its mounts go first.
for velha in "$CACHE"/trabalho.*; do
    [ -d "$velha" ] || continue
    echo "cleaning up after a killed run: $velha"
    encerra_processos_da_raiz "$velha/raiz"
    if [ -s "$velha/xvfb.pid" ]; then
        p=$(cat "$velha/xvfb.pid")
        if [ "$(cat "/proc/$p/comm" 2>/dev/null)" = Xvfb ]; then
            kill "$p" 2>/dev/null || true
        fi
    fi
    remove_arvore "$velha" || true
done

TRAB=$(mktemp -d "$CACHE/trabalho.XXXXXX")
RAIZ=$TRAB/raiz
trap limpa EXIT
trap 'exit 130' INT TERM

# ---- 1. The two packages -----------------------------------------------------------------

passo "building the packages with CPack"
REVISAO=$(sed -n 's/^PONTO_PACOTE_REVISAO:STRING=//p' "$BUILD/CMakeCache.txt")
[[ "$REVISAO" =~ ^[0-9]+$ ]] || falha "PONTO_PACOTE_REVISAO in $BUILD is not a number: $REVISAO"
NOVA=$((REVISAO + 1))
(cd "$BUILD" && "$CPACK" -G DEB -B "$TRAB/v1" >"$TRAB/cpack-v1.log" 2>&1) ||
    { cat "$TRAB/cpack-v1.log"; falha "cpack (revision $REVISAO)"; }
(cd "$BUILD" && "$CPACK" -G DEB -B "$TRAB/v2" -D CPACK_DEBIAN_PACKAGE_RELEASE="$NOVA" \
    >"$TRAB/cpack-v2.log" 2>&1) || { cat "$TRAB/cpack-v2.log"; falha "cpack (revision $NOVA)"; }
PACOTE1=$(ls "$TRAB"/v1/ponto_*-"$REVISAO"_*.deb)
PACOTE2=$(ls "$TRAB"/v2/ponto_*-"$NOVA"_*.deb)
VERSAO1=$(dpkg-deb -f "$PACOTE1" Version)
VERSAO2=$(dpkg-deb -f "$PACOTE2" Version)
dpkg --compare-versions "$VERSAO2" gt "$VERSAO1" || falha "$VERSAO2 is not newer than $VERSAO1"
echo "   $(basename "$PACOTE1") and $(basename "$PACOTE2")"
echo "   Depends: $(dpkg-deb -f "$PACOTE1" Depends)"
for dep in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6sql6-psql libqt6network6 \
    fonts-liberation2; do
    dpkg-deb -f "$PACOTE1" Depends | grep -qw -- "$dep" || falha "Depends lacks $dep"
done
mkdir "$TRAB/conteudo"
dpkg-deb -x "$PACOTE1" "$TRAB/conteudo"
desktop-file-validate "$TRAB/conteudo/usr/share/applications/ponto.desktop" ||
    falha "the desktop entry is not valid"
desktop-file-validate "$TRAB/conteudo/etc/xdg/autostart/ponto.desktop" ||
    falha "the autostart entry is not valid"

# ---- 2. The fresh root -------------------------------------------------------------------

if [ ! -d "$RAIZ_CACHE" ]; then
    passo "creating the cached root $RAIZ_CACHE with debootstrap (once; takes minutes)"
    for velha in "$CACHE"/raiz-"$SUITE".novo.*; do
        [ -e "$velha" ] && remove_arvore "$velha"
    done
    NOVA_RAIZ=$CACHE/raiz-$SUITE.novo.$$
    debootstrap --variant=minbase "$SUITE" "$NOVA_RAIZ" "$ESPELHO" >"$TRAB/debootstrap.log" 2>&1 ||
        { tail -n 30 "$TRAB/debootstrap.log"; remove_arvore "$NOVA_RAIZ"; falha "debootstrap"; }
    cat >"$NOVA_RAIZ/etc/apt/sources.list" <<EOF
deb $ESPELHO $SUITE main
deb $ESPELHO $SUITE-updates main
deb $ESPELHO_SEGURANCA $SUITE-security main
EOF
    # No service starts inside the root.
    printf '#!/bin/sh\nexit 101\n' >"$NOVA_RAIZ/usr/sbin/policy-rc.d"
    chmod 755 "$NOVA_RAIZ/usr/sbin/policy-rc.d"
    rm -f "$NOVA_RAIZ"/var/cache/apt/archives/*.deb
    mv "$NOVA_RAIZ" "$RAIZ_CACHE"
fi

passo "copying the cached root"
cp -a "$RAIZ_CACHE" "$RAIZ"
cp /etc/resolv.conf "$RAIZ/etc/resolv.conf"
monta -t proc proc "$RAIZ/proc"
# apt's lists and downloaded packages are kept between runs, so that later runs are quick.
mkdir -p "$CACHE/apt-listas/partial" "$CACHE/apt-arquivos/partial"
monta --bind "$CACHE/apt-listas" "$RAIZ/var/lib/apt/lists"
monta --bind "$CACHE/apt-arquivos" "$RAIZ/var/cache/apt/archives"
mkdir -p "$RAIZ/root/pacotes"
cp "$PACOTE1" "$PACOTE2" "$RAIZ/root/pacotes/"

na_raiz() {
    chroot "$RAIZ" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
# Owner, group and mode of a path in the root, by the root's own names.
modo() {
    na_raiz stat -c '%U:%G %a' "$@"
}
apt_na_raiz() {
    na_raiz apt-get -q -y -o Dpkg::Use-Pty=0 "$@" >>"$TRAB/apt.log" 2>&1 ||
        { tail -n 40 "$TRAB/apt.log"; falha "apt-get $*"; }
}

# ---- 3. Install --------------------------------------------------------------------------

passo "installing $(basename "$PACOTE1") with apt"
apt_na_raiz update
apt_na_raiz install --no-install-recommends "/root/pacotes/$(basename "$PACOTE1")"
[ "$(na_raiz dpkg-query -W -f="\${Version}" ponto)" = "$VERSAO1" ] || falha "ponto $VERSAO1 not installed"
for f in ponto ponto-admin ponto-sessao; do
    [ -x "$RAIZ$PASTA/$f" ] || falha "$PASTA/$f is missing"
done
for f in /usr/share/applications/ponto.desktop /usr/share/icons/hicolor/scalable/apps/ponto.svg \
    /etc/xdg/autostart/ponto.desktop; do
    [ -f "$RAIZ$f" ] || falha "$f is missing"
done
na_raiz getent group ponto >/dev/null || falha "the group ponto was not created"
[ "$(modo "$PASTA")" = "root:ponto 2775" ] || falha "$PASTA is $(modo "$PASTA"), not root:ponto 2775"
for f in ponto.dat CronimarVodido.ini Drevan.ini; do
    [ "$(modo "$PASTA/$f")" = "root:ponto 664" ] || falha "$PASTA/$f is $(modo "$PASTA/$f")"
done

# The station's user, and another user who is not in the group.
na_raiz useradd --create-home --groups ponto --shell /bin/bash "$USUARIO"
na_raiz useradd --create-home --shell /bin/bash visitante
for u in "$USUARIO" visitante; do
    install -d -m 700 -o "$(na_raiz id -u "$u")" "$RAIZ/tmp/runtime-$u"
done

# The host's X server, seen inside the root through its socket folder. It must not reset
# when its last client leaves: a program connecting during the reset would be refused.
passo "starting Xvfb"
mkdir -p /tmp/.X11-unix "$RAIZ/tmp/.X11-unix"
chmod 1777 /tmp/.X11-unix
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$TRAB/display" 2>"$TRAB/xvfb.log" &
XVFB_PID=$!
echo "$XVFB_PID" >"$TRAB/xvfb.pid"
for _ in $(seq 100); do
    [ -s "$TRAB/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || { cat "$TRAB/xvfb.log"; falha "Xvfb did not start"; }
    sleep 0.1
done
[ -s "$TRAB/display" ] || falha "Xvfb gave no display number"
DISPLAY=:$(tr -d '\n' <"$TRAB/display")
export DISPLAY
monta --bind /tmp/.X11-unix "$RAIZ/tmp/.X11-unix"

como() {
    local usuario=$1
    shift
    chroot "$RAIZ" setpriv --reuid="$usuario" --regid="$usuario" --init-groups \
        env -i PATH=/usr/bin:/bin HOME="/home/$usuario" LANG=C.UTF-8 DISPLAY="$DISPLAY" \
        XDG_RUNTIME_DIR="/tmp/runtime-$usuario" "$@"
}

# The command line of a desktop entry (these have no field codes), into the array COMANDO.
comando_da_entrada() {
    read -r -a COMANDO <<<"$(sed -n 's/^Exec=//p' "$RAIZ$1")"
}

# Starts a program in the root as the station's user; PROGRAMA_PID is its process.
inicia() {
    como "$USUARIO" "$@" >>"$TRAB/ponto.log" 2>&1 &
    PROGRAMA_PID=$!
}

# Waits for a visible window whose title matches; prints its id.
espera_janela() {
    local titulo=$1 janela
    for _ in $(seq 300); do
        janela=$(xdotool search --onlyvisible --name "$titulo" 2>/dev/null | head -n1) || true
        if [ -n "$janela" ]; then
            echo "$janela"
            return 0
        fi
        kill -0 "$PROGRAMA_PID" 2>/dev/null ||
            { cat "$TRAB/ponto.log" >&2; falha "the program ended before showing \"$titulo\""; }
        sleep 0.1
    done
    cat "$TRAB/ponto.log" >&2
    falha "no window \"$titulo\" after 30 s"
}

teclas_na_janela() {
    local janela=$1
    shift
    xdotool windowfocus --sync "$janela"
    sleep 0.3
    xdotool "$@"
}

# Punches employee 1 (password 1111) in the terminal window.
bate_ponto() {
    local janela=$1
    teclas_na_janela "$janela" type --delay 60 1
    xdotool key Return
    sleep 1
    xdotool type --delay 60 1111
    xdotool key Return
}

# Waits up to 20 s until the day records of employee 1 hold `quantos` punches in all (a
# run across midnight spreads them over two days).
espera_batidas() {
    local quantos=$1 linhas horas
    for _ in $(seq 40); do
        linhas=$(como "$USUARIO" "$PASTA/ponto-admin" registros "$PASTA/BDados" --csv 2>/dev/null |
            grep ',000001,') || true
        horas=$(echo "$linhas" | cut -d, -f5-10 | tr ',' '\n' | grep -c . || true)
        if [ "$horas" -ge "$quantos" ]; then
            printf '   %s\n' "$linhas"
            return 0
        fi
        sleep 0.5
    done
    como "$USUARIO" "$PASTA/ponto-admin" registros "$PASTA/BDados" || true
    cat "$TRAB/ponto.log" >&2
    falha "ponto-admin registros shows no $quantos punch(es) of employee 1"
}

# Closes the terminal with its "Fechar" button's key and waits for it to end.
fecha_terminal() {
    local janela=$1
    teclas_na_janela "$janela" key alt+f
    for _ in $(seq 100); do
        kill -0 "$PROGRAMA_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$PROGRAMA_PID" 2>/dev/null; then
        falha "the terminal did not end on Alt+F"
    fi
    wait "$PROGRAMA_PID" || falha "the terminal ended with an error: $(cat "$TRAB/ponto.log")"
}

# ---- 4. First start and a punch ----------------------------------------------------------

passo "creating the demo data folder as $USUARIO with the installed ponto-admin"
como "$USUARIO" "$PASTA/ponto-admin" criar "$PASTA/BDados" --demo || falha "ponto-admin criar"

passo "an autostart for a user outside the group ponto starts nothing"
comando_da_entrada /etc/xdg/autostart/ponto.desktop
como visitante "${COMANDO[@]}" ||
    falha "the autostart command failed for a non-member"
[ -z "$(xdotool search --onlyvisible --name 'Banco de Dados|Integrado de Pontos' 2>/dev/null)" ] ||
    falha "a window opened for a non-member"

passo "first start (the menu entry's command): location dialog, then a punch"
comando_da_entrada /usr/share/applications/ponto.desktop
inicia "${COMANDO[@]}"
DIALOGO=$(espera_janela 'Banco de Dados')
sleep 0.5
# The dialog offers the program's folder followed by BDados: "Prosseguir" accepts it.
teclas_na_janela "$DIALOGO" key alt+p
JANELA=$(espera_janela 'Sistema Integrado de Pontos')
sleep 1
bate_ponto "$JANELA"
espera_batidas 1
fecha_terminal "$JANELA"

grep -q "DiretorioPadrao=$PASTA/BDados" "$RAIZ$PASTA/ponto.dat" ||
    falha "ponto.dat does not hold the data folder: $(cat "$RAIZ$PASTA/ponto.dat")"
grep -qi '^\[VodidoPonto\]' "$RAIZ$PASTA/CronimarVodido.ini" ||
    falha "CronimarVodido.ini holds no placement: $(cat "$RAIZ$PASTA/CronimarVodido.ini")"
# Rewritten by the station's user, the files keep the group and stay writable by it.
for f in ponto.dat CronimarVodido.ini; do
    [ "$(modo "$PASTA/$f")" = "$USUARIO:ponto 664" ] || falha "$PASTA/$f became $(modo "$PASTA/$f")"
done

# What must come through the upgrade and the removal unchanged.
impressao() {
    na_raiz sh -c "cd $PASTA && stat -c '%n %U:%G %a' ponto.dat CronimarVodido.ini Drevan.ini \
        BDados BDados/* && sha256sum ponto.dat CronimarVodido.ini Drevan.ini BDados/*"
}
impressao_dados() {
    na_raiz sh -c "cd $PASTA && sha256sum BDados/*"
}
impressao >"$TRAB/antes"

# ---- 5. Upgrade --------------------------------------------------------------------------

passo "upgrading to $(basename "$PACOTE2")"
apt_na_raiz install --no-install-recommends "/root/pacotes/$(basename "$PACOTE2")"
[ "$(na_raiz dpkg-query -W -f="\${Version}" ponto)" = "$VERSAO2" ] || falha "ponto $VERSAO2 not installed"
impressao >"$TRAB/depois"
diff -u "$TRAB/antes" "$TRAB/depois" || falha "the upgrade changed the station files or the data"
[ "$(modo "$PASTA")" = "root:ponto 2775" ] || falha "the upgrade changed $PASTA to $(modo "$PASTA")"

passo "after the upgrade (the autostart entry's command): straight to the terminal, a second punch"
comando_da_entrada /etc/xdg/autostart/ponto.desktop
inicia "${COMANDO[@]}"
JANELA=$(espera_janela 'Sistema Integrado de Pontos')
[ -z "$(xdotool search --onlyvisible --name 'Banco de Dados' 2>/dev/null)" ] ||
    falha "the location dialog came back: the settings were lost"
sleep 1
bate_ponto "$JANELA"
espera_batidas 2
fecha_terminal "$JANELA"
impressao >"$TRAB/antes"

# ---- 6. Remove, then purge ---------------------------------------------------------------

passo "apt-get remove"
apt_na_raiz remove ponto
[ "$(na_raiz dpkg-query -W -f="\${Status}" ponto)" = "deinstall ok config-files" ] ||
    falha "ponto is not removed"
for f in "$PASTA/ponto" "$PASTA/ponto-admin" "$PASTA/ponto-sessao" \
    /usr/share/applications/ponto.desktop /usr/share/icons/hicolor/scalable/apps/ponto.svg; do
    [ ! -e "$RAIZ$f" ] || falha "$f is still there after remove"
done
impressao >"$TRAB/depois"
diff -u "$TRAB/antes" "$TRAB/depois" || falha "remove changed the station files or the data"
[ -f "$RAIZ/etc/xdg/autostart/ponto.desktop" ] || falha "remove deleted the autostart conffile"

passo "apt-get purge"
impressao_dados >"$TRAB/dados-antes"
apt_na_raiz purge ponto
[ -z "$(na_raiz dpkg-query -W -f="\${Status}" ponto 2>/dev/null)" ] ||
    [ "$(na_raiz dpkg-query -W -f="\${Status}" ponto 2>/dev/null)" = "unknown ok not-installed" ] ||
    falha "ponto is not purged"
# Purge deletes the station files but keeps the data folder, whole, and nothing else.
[ "$(ls -A "$RAIZ$PASTA")" = "BDados" ] ||
    falha "purge left more or less than the data folder: $(ls -la "$RAIZ$PASTA")"
impressao_dados >"$TRAB/depois-purge"
diff -u "$TRAB/dados-antes" "$TRAB/depois-purge" || falha "purge changed the data folder"
[ ! -e "$RAIZ/etc/xdg/autostart/ponto.desktop" ] || falha "purge kept the autostart entry"
! na_raiz dpkg-statoverride --list "$PASTA" >/dev/null || falha "purge kept the dpkg override"

passo "the package installs, runs, upgrades and goes away cleanly"
