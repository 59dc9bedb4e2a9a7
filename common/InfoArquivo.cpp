#include "common/InfoArquivo.h"

#include "common/RegistroVersao.h"
#include "common/SecaoElf.h"

#include <QFile>
#include <QFileInfo>

TDWFileInfo ReadFileInfo(const QString &caminho)
{
    TDWFileInfo info;
    // Only regular files: opening a pipe or a device could block or never end.
    if (!QFileInfo(caminho).isFile())
        return info;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return info;
    const QByteArray dados =
        LeSecaoElf(arquivo, kSecaoRegistroVersao, kTamanhoMaximoRegistroVersao);
    const std::optional<RegistroVersao> registro = AnalisaRegistroVersao(dados);
    if (!registro)
        return info;

    info.FixedInfo = registro->fixo;
    if (registro->traducoes.isEmpty())
        return info;
    info.Language = registro->traducoes.first().idioma;
    info.CodePage = registro->traducoes.first().paginaCodigo;

    const QString traducao = NomeTraducao(info.Language, info.CodePage);
    const auto texto = [&](const char *chave) {
        return QueryFileInfoString(dados, traducao, QString::fromLatin1(chave));
    };
    info.Comments = texto("Comments");
    info.CompanyName = texto("CompanyName");
    info.FileDescription = texto("FileDescription");
    info.FileVersion = texto("FileVersion");
    info.InternalName = texto("InternalName");
    info.LegalCopyright = texto("LegalCopyright");
    info.LegalTrademarks = texto("LegalTrademarks");
    info.OriginalFilename = texto("OriginalFilename");
    info.PrivateBuild = texto("PrivateBuild");
    info.ProductName = texto("ProductName");
    info.ProductVersion = texto("ProductVersion");
    info.SpecialBuild = texto("SpecialBuild");
    return info;
}

QString QueryFileInfoString(const QByteArray &dadosVersao, const QString &traducao,
                            const QString &chave)
{
    const std::optional<RegistroVersao> registro = AnalisaRegistroVersao(dadosVersao);
    if (!registro)
        return {};
    for (const TraducaoVersao &t : registro->traducoes) {
        if (NomeTraducao(t.idioma, t.paginaCodigo).compare(traducao, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto &[nome, valor] : t.textos) {
            if (nome == chave)
                return valor;
        }
        // The first string block of that name is the one that answers.
        return {};
    }
    return {};
}
