# Installs the Debian packages that building, testing and running need, when missing.
# Sourced by ./test and ./run; runs apt-get as root, or through sudo for another user.

PONTO_PACOTES=(
    cmake g++ make pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev libsqlite3-dev
    fonts-liberation2 locales-all
    pxlib-dev sqlite3
    libpq-dev # data/: the server punch sends its call and COMMIT through libpq; bench/: the floor
    libssl-dev libpodofo-dev # assinatura/: CMS signatures (OpenSSL), the signature inside a PDF (PoDoFo)
)

# Only the tests need these: the PostgreSQL server that ./test starts for the server backend.
PONTO_PACOTES_TESTE=(
    postgresql
    openssl poppler-utils # the tests' own certificate authority; pdfsig checks signed receipts
)

# The package test (tests/pacote): a Debian root made with debootstrap, the package built by
# CPack (dpkg-shlibdeps, file), the installed terminal driven under Xvfb with xdotool.
PONTO_PACOTES_TESTE+=(debootstrap dpkg-dev file xvfb xdotool desktop-file-utils)

# The fuzz targets (fuzz/): clang, and compiler-rt for libFuzzer and clang's sanitizers. The
# sanitizer build of the tests uses g++'s own runtimes, which come with g++.
PONTO_PACOTES_TESTE+=(clang libclang-rt-14-dev)

ponto_instala_dependencias() {
    local faltam=()
    local p
    for p in "${PONTO_PACOTES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            faltam+=("$p")
        fi
    done
    [ ${#faltam[@]} -eq 0 ] && return 0
    echo "Instalando pacotes: ${faltam[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${faltam[@]}"
}
