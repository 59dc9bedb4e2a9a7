#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// A checker of legal punch files written from the file layout alone, apart from the code
// that writes them: a table of record types with their fields, and the rules that bind
// the records together (line ends, numbering, check codes, hash chain, trailer counts).
namespace ConfereAfd {

// What a field may hold.
enum class Tipo
{
    Numero,         // digits only
    NumeroOpcional, // digits from the left and blanks after them, or blanks only
    Cpf,            // a valid CPF from the left, blanks after it
    CnpjOuCpf,      // by the identifier type in the position just before: 1 CNPJ, 2 CPF
    Alfa,           // any text
    Brancos,        // blanks only
    Data,           // AAAA-MM-dd
    DataHora,       // AAAA-MM-ddThh:mm:00 and the offset as a sign and hhmm
    Crc,            // CRC-16/KERMIT of all that comes before it, four capital hex digits
    Hash,           // SHA-256 of the punch, 64 small hex digits
};

struct Campo
{
    int inicio; // position of the first character, from 1
    int tamanho;
    Tipo tipo;
    const char *nome;
    QList<QByteArray> valores = {}; // the only values allowed, when not empty
};

struct Leiaute
{
    char tipo; // '1' to '7'; '9' the trailer; 'A' the signature line
    int tamanho;
    QList<Campo> campos;
};

// The layouts the checker knows, header, records, trailer and signature line.
const QList<Leiaute> &leiautes();

struct Opcoes
{
    // The number of the first record after the header.
    qint64 primeiroNsr = 1;
    // The hash the first punch record in the file is chained to. Unset with a first number
    // above 1: that punch's hash is not checked, its predecessor is not in the file.
    std::optional<QByteArray> hashAnterior;
};

// The problems found in the bytes of a file, one text each, naming the line; empty when the
// file holds.
QStringList confere(const QByteArray &arquivo, const Opcoes &opcoes = {});

// CRC-16/KERMIT, as the checker computes it.
quint16 crc16Kermit(const QByteArray &bytes);

} // namespace ConfereAfd
