// The window-placement file as someone may have left it: any bytes at all.
//
// Input: two bytes of screen width and two of height (little-endian), then the file's bytes.
// - The value readers take any text; a rectangle they give has no negative size, stays
//   within kLimiteCoordenada and is written back as a text that reads as the same rectangle.
// - Reading the file, and restoring a window from it, never fails.

#include "fuzz/Comum.h"

#include "app/PosicaoJanela.h"
#include "common/ArquivoConfiguracao.h"
#include "common/RegistroPosicao.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>

namespace {

QTemporaryDir *pasta = nullptr;
QString caminho;
QWidget *janela = nullptr;
PosicaoJanela *posicao = nullptr;

void verificaRetangulo(const std::optional<QRect> &r, const QString &texto)
{
    if (!r)
        return;
    constexpr int limite = RegistroPosicao::kLimiteCoordenada;
    if (r->width() < 0 || r->height() < 0 || r->left() < -limite || r->top() < -limite ||
        r->left() + r->width() > limite || r->top() + r->height() > limite)
        Fuzz::falha("lerRetangulo gave a rectangle out of bounds", texto);
    if (FormatoPosicao::lerRetangulo(FormatoPosicao::textoRetangulo(*r)) != r)
        Fuzz::falha("textoRetangulo does not read back", texto);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::ambienteDosTestes();
    Fuzz::silenciaMensagens();
    new QApplication(*argc, *argv);
    pasta = new QTemporaryDir;
    std::atexit([] { delete pasta; });
    caminho = pasta->filePath(PosicaoJanela::kArquivoTerminal);
    // One window and one placement object for the whole run, never destroyed (so never
    // saved): restoring is what is fuzzed.
    janela = new QWidget;
    janela->resize(552, 408);
    posicao = new PosicaoJanela(janela, caminho, PosicaoJanela::kSecaoTerminal);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 4)
        return 0;
    const QSize tela(dados[0] | dados[1] << 8, dados[2] | dados[3] << 8);
    const QByteArray conteudo = Fuzz::bytes(dados + 4, tamanho - 4);

    // The readers on every line's value, as text.
    for (const QByteArray &linha : conteudo.split('\n')) {
        const QString valor = QString::fromUtf8(linha.mid(linha.indexOf('=') + 1));
        (void)FormatoPosicao::lerInteiro(valor);
        (void)FormatoPosicao::lerQuatroInteiros(valor);
        verificaRetangulo(FormatoPosicao::lerRetangulo(valor), valor);
    }

    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(conteudo) != conteudo.size())
        Fuzz::falha("cannot write the placement file", caminho);
    arquivo.close();

    const PosicaoLida lida =
        PosicaoLida::le(ArquivoConfiguracao(caminho), PosicaoJanela::kSecaoTerminal, tela);
    verificaRetangulo(lida.normal, QString::fromUtf8(conteudo));
    posicao->restaura();
    return 0;
}
