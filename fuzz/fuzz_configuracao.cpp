// The settings-file reader and writer on any file contents: a file edited by hand, cut short
// by a full disk, saved in another code page or with other line endings.
//
// Input: three lines naming a section, a key and a value, then the file's bytes.
// - Reading any key of any section never fails and gives at most kMaxValor characters.
// - When the names and the value can be stored, storing them gives contents where the key
//   reads back as the value, where storing it again changes nothing, and where every other
//   key found in the file reads as it did before.

#include "fuzz/Comum.h"

#include "common/ArquivoConfiguracao.h"

#include <QList>
#include <QSet>

namespace {

using A = ArquivoConfiguracao;

const QString kPadrao = QStringLiteral("\x01padrao");

QString proximaLinha(QByteArray &resto)
{
    const qsizetype quebra = resto.indexOf('\n');
    const QByteArray linha = quebra < 0 ? resto : resto.left(quebra);
    resto = quebra < 0 ? QByteArray() : resto.mid(quebra + 1);
    return QString::fromUtf8(linha);
}

// What a read gives for a value: blanks around it are not part of it, and it is cut at
// kMaxValor characters (one less when the cut would split a surrogate pair).
bool lidoComo(const QString &lido, const QString &valor)
{
    const QString esperado = valor.trimmed();
    if (esperado.size() <= A::kMaxValor)
        return lido == esperado;
    return lido.size() >= A::kMaxValor - 1 && lido.size() <= A::kMaxValor &&
           esperado.startsWith(lido);
}

// Section and key names that the file may hold, found the simple way: whatever follows a "["
// and whatever stands before a "=". Names that are not really there only read as missing.
void nomesDoArquivo(const QByteArray &conteudo, QList<QString> &secoes, QList<QString> &chaves)
{
    QSet<QString> vistos;
    for (const QByteArray &bruta : conteudo.split('\n')) {
        const QString linha = QString::fromUtf8(bruta).trimmed();
        if (linha.startsWith(u'[')) {
            const qsizetype fecha = linha.indexOf(u']');
            const QString nome = linha.mid(1, fecha < 0 ? -1 : fecha - 1).trimmed();
            if (secoes.size() < 4 && !vistos.contains(u'[' + nome)) {
                vistos.insert(u'[' + nome);
                secoes.append(nome);
            }
        } else if (const qsizetype igual = linha.indexOf(u'='); igual > 0) {
            const QString nome = linha.left(igual).trimmed();
            if (chaves.size() < 8 && !vistos.contains(nome)) {
                vistos.insert(nome);
                chaves.append(nome);
            }
        }
    }
}

bool mesmoNome(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    QByteArray conteudo = Fuzz::bytes(dados, tamanho);
    const QString secao = proximaLinha(conteudo);
    const QString chave = proximaLinha(conteudo);
    const QString valor = proximaLinha(conteudo);

    const QString lido = A::leTextoEm(conteudo, secao, chave, kPadrao);
    if (lido.size() > A::kMaxValor)
        Fuzz::falha("leTextoEm longer than kMaxValor", lido);

    if (!A::motivoInvalido(secao, chave, valor).isEmpty())
        return 0;
    const QByteArray depois = A::gravaTextoEm(conteudo, secao, chave, valor);
    if (!lidoComo(A::leTextoEm(depois, secao, chave, kPadrao), valor))
        Fuzz::falha("the stored value does not read back", QString::fromUtf8(depois));
    if (A::gravaTextoEm(depois, secao, chave, valor) != depois)
        Fuzz::falha("storing the same value twice changed the file", QString::fromUtf8(depois));

    QList<QString> secoes;
    QList<QString> chaves;
    nomesDoArquivo(conteudo, secoes, chaves);
    for (const QString &s : secoes) {
        for (const QString &c : chaves) {
            if (mesmoNome(s, secao) && mesmoNome(c, chave))
                continue;
            if (A::leTextoEm(conteudo, s, c, kPadrao) != A::leTextoEm(depois, s, c, kPadrao))
                Fuzz::falha("storing one key changed another",
                            s + u'/' + c + u'\n' + QString::fromUtf8(depois));
        }
    }
    return 0;
}
