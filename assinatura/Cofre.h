#pragma once

#include <QByteArray>

// Authenticated encryption of small secrets with AES-256-GCM: what `cifra` returns carries a
// random 12-byte nonce, the ciphertext and the 16-byte tag, so the same text enciphered twice
// never gives the same bytes, and a changed byte or the wrong key is noticed.
namespace Cofre {

// `chave` must be 32 bytes (raises Erro otherwise).
QByteArray cifra(const QByteArray &claro, const QByteArray &chave);

// Raises Erro when the key is wrong or the text was damaged or is not something `cifra` made.
QByteArray decifra(const QByteArray &cifrado, const QByteArray &chave);

} // namespace Cofre
