#include "common/RegistroPosicao.h"

#include "common/ArquivoConfiguracao.h"

#include <limits>

namespace FormatoPosicao {

std::optional<int> lerInteiro(QStringView texto)
{
    texto = texto.trimmed();
    bool negativo = false;
    if (!texto.isEmpty() && (texto.front() == u'-' || texto.front() == u'+')) {
        negativo = texto.front() == u'-';
        texto = texto.mid(1);
    }
    if (texto.isEmpty())
        return std::nullopt;
    // Accumulated in 64 bits and stopped as soon as it leaves the int range, so no digit
    // count can overflow.
    qint64 valor = 0;
    const qint64 limite = negativo ? -qint64(std::numeric_limits<int>::min())
                                   : qint64(std::numeric_limits<int>::max());
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        valor = valor * 10 + (c.unicode() - u'0');
        if (valor > limite)
            return std::nullopt;
    }
    return int(negativo ? -valor : valor);
}

std::optional<std::array<int, 4>> lerQuatroInteiros(QStringView texto)
{
    std::array<int, 4> valores{};
    qsizetype n = 0;
    for (const QStringView parte : texto.tokenize(u',')) {
        if (n == 4)
            return std::nullopt;
        const std::optional<int> valor = lerInteiro(parte);
        if (!valor)
            return std::nullopt;
        valores[n++] = *valor;
    }
    if (n != 4)
        return std::nullopt;
    return valores;
}

std::optional<QRect> lerRetangulo(QStringView texto)
{
    const auto valores = lerQuatroInteiros(texto);
    if (!valores)
        return std::nullopt;
    const auto [esquerda, topo, direita, base] = *valores;
    constexpr int limite = RegistroPosicao::kLimiteCoordenada;
    for (const int v : *valores) {
        if (v < -limite || v > limite)
            return std::nullopt;
    }
    if (direita < esquerda || base < topo)
        return std::nullopt;
    return QRect(esquerda, topo, direita - esquerda, base - topo);
}

QString textoRetangulo(const QRect &retangulo)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(retangulo.left())
        .arg(retangulo.top())
        .arg(retangulo.left() + retangulo.width())
        .arg(retangulo.top() + retangulo.height());
}

QString chaveDaTela(const QString &chave, const QSize &tela)
{
    return QStringLiteral("%1(%2x%3)").arg(chave).arg(tela.width()).arg(tela.height());
}

} // namespace FormatoPosicao

void RegistroPosicao::grava(ArquivoConfiguracao &arquivo, const QString &secao,
                            const QSize &tela) const
{
    using namespace FormatoPosicao;
    const QString semPosicao = QStringLiteral("-1,-1,-1,-1");
    const QString posicaoNormal = textoRetangulo(normal);
    arquivo.gravaTexto(secao, kFormVersion, QString::number(kVersao));
    arquivo.gravaTexto(secao, kFlags, QString::number(sinalizadores));
    arquivo.gravaTexto(secao, kShowCmd, QString::number(modoExibicao));
    arquivo.gravaTexto(secao, kPixelsPerInch, QString::number(pixelsPorPolegada));
    arquivo.gravaTexto(secao, chaveDaTela(kMinMaxPos, tela), semPosicao);
    arquivo.gravaTexto(secao, chaveDaTela(kNormPos, tela), posicaoNormal);
    arquivo.gravaTexto(secao, kMinMaxPos, semPosicao);
    arquivo.gravaTexto(secao, kNormPos, posicaoNormal);
}

PosicaoLida PosicaoLida::le(const ArquivoConfiguracao &arquivo, const QString &secao,
                            const QSize &tela)
{
    using namespace FormatoPosicao;
    const auto inteiro = [&](const QString &chave) {
        return lerInteiro(arquivo.leTexto(secao, chave, QString()));
    };
    PosicaoLida lida;
    lida.versao = inteiro(kFormVersion).value_or(RegistroPosicao::kVersao);
    lida.modoExibicao = inteiro(kShowCmd);
    lida.sinalizadores = inteiro(kFlags);
    lida.pixelsPorPolegada = inteiro(kPixelsPerInch);
    // The plain key is only the fallback for a file without the screen-size entry: a
    // screen-size entry that is present but malformed counts as missing.
    lida.normal = lerRetangulo(arquivo.leTexto(secao, chaveDaTela(kNormPos, tela),
                                               arquivo.leTexto(secao, kNormPos, QString())));
    return lida;
}
