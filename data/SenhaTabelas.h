#pragma once

#include <QString>

// The built-in table password that protects the tables of a data folder. It is kept in the
// program only enciphered; set-up deciphers it and hands it to the session.
namespace SenhaTabelas {

inline constexpr quint16 kChave = 9386;

// 20 hexadecimal characters that decipher under kChave to the 10-character password.
QString cifrada();
// The deciphered password.
QString senha();

// What a data folder stores to mark a table as protected by a password: a salted SHA-256 of
// the password, never the password itself.
QString verificador(const QString &tabela, const QString &senha);

} // namespace SenhaTabelas
