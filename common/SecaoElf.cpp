#include "common/SecaoElf.h"

#include <QIODevice>
#include <QtEndian>
#include <optional>

namespace {

constexpr quint32 kSecaoSemBytes = 8;        // SHT_NOBITS: the section takes no room in the file
constexpr quint16 kIndiceEstendido = 0xFFFF; // SHN_XINDEX: the real index lies in section 0
// Real programs have a few dozen sections and a name table of a few hundred bytes; these
// bounds keep a forged header from making the reader allocate much.
constexpr quint64 kMaximoSecoes = 1 << 16;
constexpr quint64 kMaximoNomes = 1 << 20;

struct Secao
{
    quint32 nome = 0;
    quint32 tipo = 0;
    quint64 deslocamento = 0;
    quint64 tamanho = 0;
    quint32 ligacao = 0;
};

// The layout of one file: word size and byte order.
struct Formato
{
    bool elf64 = false;
    bool bigEndian = false;

    template <typename T> T le(const char *p) const
    {
        return bigEndian ? qFromBigEndian<T>(p) : qFromLittleEndian<T>(p);
    }
    quint64 endereco(const char *p) const { return elf64 ? le<quint64>(p) : le<quint32>(p); }

    qsizetype tamanhoCabecalho() const { return elf64 ? 64 : 52; }
    quint64 tamanhoMinimoEntrada() const { return elf64 ? 64 : 40; }

    // The entry must hold at least tamanhoMinimoEntrada() bytes.
    Secao secao(const char *p) const
    {
        Secao s;
        s.nome = le<quint32>(p);
        s.tipo = le<quint32>(p + 4);
        const int palavra = elf64 ? 8 : 4;
        s.deslocamento = endereco(p + 8 + 2 * palavra);
        s.tamanho = endereco(p + 8 + 3 * palavra);
        s.ligacao = le<quint32>(p + 8 + 4 * palavra);
        return s;
    }
};

// Exactly `tamanho` bytes from `posicao`, or nothing when the file does not hold them all.
std::optional<QByteArray> leTrecho(QIODevice &arquivo, quint64 posicao, quint64 tamanho,
                                   quint64 tamanhoArquivo)
{
    if (posicao > tamanhoArquivo || tamanho > tamanhoArquivo - posicao)
        return std::nullopt;
    if (!arquivo.seek(qint64(posicao)))
        return std::nullopt;
    QByteArray bytes = arquivo.read(qint64(tamanho));
    if (quint64(bytes.size()) != tamanho)
        return std::nullopt;
    return bytes;
}

// The zero-terminated name at that offset of the name table; nothing when the offset lies
// outside it or the name runs off its end.
std::optional<QByteArrayView> nomeEm(const QByteArray &nomes, quint32 deslocamento)
{
    if (deslocamento >= quint64(nomes.size()))
        return std::nullopt;
    const QByteArrayView resto = QByteArrayView(nomes).sliced(qsizetype(deslocamento));
    const qsizetype fim = resto.indexOf('\0');
    if (fim < 0)
        return std::nullopt;
    return resto.first(fim);
}

} // namespace

QByteArray LeSecaoElf(QIODevice &arquivo, QByteArrayView nome, qsizetype tamanhoMaximo)
{
    if (!arquivo.isOpen() || !arquivo.isReadable() || arquivo.isSequential() || arquivo.size() < 0)
        return {};
    const quint64 tamanhoArquivo = quint64(arquivo.size());

    const auto identificacao = leTrecho(arquivo, 0, 16, tamanhoArquivo);
    if (!identificacao || !identificacao->startsWith("\x7F"
                                                     "ELF"))
        return {};
    const char classe = identificacao->at(4);
    const char ordem = identificacao->at(5);
    if ((classe != 1 && classe != 2) || (ordem != 1 && ordem != 2))
        return {};
    const Formato f{classe == 2, ordem == 2};

    const auto cabecalho = leTrecho(arquivo, 0, f.tamanhoCabecalho(), tamanhoArquivo);
    if (!cabecalho)
        return {};
    const char *c = cabecalho->constData();
    const quint64 inicioTabela = f.elf64 ? f.le<quint64>(c + 0x28) : f.le<quint32>(c + 0x20);
    const char *contagens = c + (f.elf64 ? 0x3A : 0x2E);
    const quint16 tamanhoEntrada = f.le<quint16>(contagens);
    const quint16 quantasNoCabecalho = f.le<quint16>(contagens + 2);
    const quint16 nomesNoCabecalho = f.le<quint16>(contagens + 4);
    if (inicioTabela == 0 || tamanhoEntrada < f.tamanhoMinimoEntrada())
        return {};

    // When the count or the name table's index do not fit the header, section 0 carries them.
    const auto entradaZero = leTrecho(arquivo, inicioTabela, tamanhoEntrada, tamanhoArquivo);
    if (!entradaZero)
        return {};
    const Secao zero = f.secao(entradaZero->constData());
    const quint64 quantas = quantasNoCabecalho != 0 ? quantasNoCabecalho : zero.tamanho;
    const quint64 indiceNomes =
        nomesNoCabecalho != kIndiceEstendido ? nomesNoCabecalho : zero.ligacao;
    if (quantas == 0 || quantas > kMaximoSecoes || indiceNomes >= quantas)
        return {};

    const auto tabela = leTrecho(arquivo, inicioTabela, quantas * tamanhoEntrada, tamanhoArquivo);
    if (!tabela)
        return {};
    const auto secao = [&](quint64 i) { return f.secao(tabela->constData() + i * tamanhoEntrada); };

    const Secao tabelaNomes = secao(indiceNomes);
    if (tabelaNomes.tipo == kSecaoSemBytes || tabelaNomes.tamanho > kMaximoNomes)
        return {};
    const auto nomes =
        leTrecho(arquivo, tabelaNomes.deslocamento, tabelaNomes.tamanho, tamanhoArquivo);
    if (!nomes)
        return {};

    // Section 0 is the null section and never a real one.
    for (quint64 i = 1; i < quantas; ++i) {
        const Secao s = secao(i);
        if (nomeEm(*nomes, s.nome) != nome)
            continue;
        if (s.tipo == kSecaoSemBytes || tamanhoMaximo < 0 || s.tamanho > quint64(tamanhoMaximo))
            return {};
        return leTrecho(arquivo, s.deslocamento, s.tamanho, tamanhoArquivo).value_or(QByteArray());
    }
    return {};
}
