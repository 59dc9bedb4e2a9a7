#include "assinatura/Cofre.h"

#include "common/Erro.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace Cofre {
namespace {

// What cifra writes: a format byte, the nonce, the ciphertext and the tag.
constexpr char kFormato = '\x01';
constexpr int kChave = 32;
constexpr int kNonce = 12;
constexpr int kTag = 16;

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Contexto novoContexto()
{
    Contexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw Erro(QStringLiteral("Não foi possível preparar a cifra (OpenSSL)"));
    return ctx;
}

void exigeChave(const QByteArray &chave)
{
    if (chave.size() != kChave)
        throw Erro(QStringLiteral("A chave da cifra tem %1 bytes, e não %2")
                       .arg(chave.size())
                       .arg(kChave));
}

const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

} // namespace

QByteArray cifra(const QByteArray &claro, const QByteArray &chave)
{
    exigeChave(chave);
    QByteArray saida(1 + kNonce + claro.size() + kTag, Qt::Uninitialized);
    saida[0] = kFormato;
    auto *nonce = reinterpret_cast<unsigned char *>(saida.data() + 1);
    auto *texto = nonce + kNonce;
    if (RAND_bytes(nonce, kNonce) != 1)
        throw Erro(QStringLiteral("Não foi possível sortear o nonce da cifra (OpenSSL)"));
    Contexto ctx = novoContexto();
    int n = 0;
    int fim = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(chave), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), texto, &n, bytes(claro), int(claro.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), texto + n, &fim) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, texto + n + fim) != 1)
        throw Erro(QStringLiteral("Não foi possível cifrar (OpenSSL)"));
    return saida;
}

QByteArray decifra(const QByteArray &cifrado, const QByteArray &chave)
{
    exigeChave(chave);
    const QString danificado = QStringLiteral(
        "O texto cifrado não confere: a chave não é a que o cifrou, ou ele foi alterado");
    if (cifrado.size() < 1 + kNonce + kTag || cifrado.at(0) != kFormato)
        throw Erro(danificado);
    const auto *nonce = bytes(cifrado) + 1;
    const auto *texto = nonce + kNonce;
    const int tamanho = int(cifrado.size()) - 1 - kNonce - kTag;
    QByteArray tag = cifrado.right(kTag);
    QByteArray claro(tamanho, Qt::Uninitialized);
    Contexto ctx = novoContexto();
    int n = 0;
    int fim = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(chave), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(claro.data()), &n, texto,
                          tamanho) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1)
        throw Erro(QStringLiteral("Não foi possível decifrar (OpenSSL)"));
    // The tag is checked here: a wrong key or a changed byte fails.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(claro.data()) + n, &fim) !=
        1)
        throw Erro(danificado);
    claro.truncate(n + fim);
    return claro;
}

} // namespace Cofre
