// The version record and the ELF reader under it, on any bytes: a program file that is cut
// short, damaged or not a program at all.
//
// Input: one byte choosing what the rest is (even: the record's bytes; odd: a whole ELF
// file), then the bytes.
// - The ELF reader gives nothing or at most the largest section asked for.
// - A record that reads is written back as bytes that read as the same record.
// - The texts of a record are found by their translation and key.

#include "fuzz/Comum.h"

#include "common/InfoArquivo.h"
#include "common/RegistroVersao.h"
#include "common/SecaoElf.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 1)
        return 0;
    QByteArray registroBytes = Fuzz::bytes(dados + 1, tamanho - 1);
    if (dados[0] & 1) {
        QBuffer arquivo(&registroBytes);
        arquivo.open(QIODevice::ReadOnly);
        // A small limit as well as the real one, so that the size check is reached.
        const QByteArray pequena = LeSecaoElf(arquivo, kSecaoRegistroVersao, 16);
        if (pequena.size() > 16)
            Fuzz::falha("LeSecaoElf gave more than its limit");
        const QByteArray secao =
            LeSecaoElf(arquivo, kSecaoRegistroVersao, kTamanhoMaximoRegistroVersao);
        if (secao.size() > qsizetype(tamanho))
            Fuzz::falha("LeSecaoElf gave more bytes than the file holds");
        registroBytes = secao;
    }

    const std::optional<RegistroVersao> registro = AnalisaRegistroVersao(registroBytes);
    if (!registro)
        return 0;
    const QByteArray escrito = SerializaRegistroVersao(*registro);
    if (AnalisaRegistroVersao(escrito) != registro)
        Fuzz::falha("a record read does not read back after writing it");

    // The first string block of a name answers, with the first text of a key.
    if (registro->traducoes.isEmpty())
        return 0;
    const TraducaoVersao &primeira = registro->traducoes.first();
    const QString nome = NomeTraducao(primeira.idioma, primeira.paginaCodigo);
    for (qsizetype i = 0; i < primeira.textos.size() && i < 8; ++i) {
        const QString &chave = primeira.textos.at(i).first;
        qsizetype j = 0;
        while (primeira.textos.at(j).first != chave)
            ++j;
        if (QueryFileInfoString(registroBytes, nome.toLower(), chave) !=
            primeira.textos.at(j).second)
            Fuzz::falha("QueryFileInfoString did not find the text", chave);
    }
    return 0;
}
