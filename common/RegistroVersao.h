#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// The version record that the build embeds into the program file, in a format of our own.
//
// The record lies in the ELF section named ".ponto_versao" (kSecaoRegistroVersao), starting
// at the section's first byte; bytes after the record's declared length (section padding)
// are ignored. Every number is little-endian, whatever the machine; texts are UTF-8 without
// a terminating zero.
//
//   offset  size  content
//        0     8  marker "PONTOVER"
//        8     4  format version, 1
//       12     4  length of the whole record in bytes, these 16 bytes included
//       16    52  the fixed part: thirteen 32-bit words (signature 0xFEEF04BD, structure
//                 version, file version high and low, product version high and low, flags
//                 mask, flags, operating system, file type, file subtype, file date high
//                 and low)
//       68     4  number of translations
//       72        the translations, one after the other, each:
//                   2  language
//                   2  code page
//                   4  number of texts
//                      the texts, each: 4 key length, key, 4 value length, value
//
// A record is whole and well formed only when the marker, the format version and the
// signature match and the translations end exactly at the declared length, which must lie
// inside the data. Anything else is no record at all: the reader never takes part of one.

inline constexpr char kSecaoRegistroVersao[] = ".ponto_versao";
inline constexpr quint32 kAssinaturaRegistroVersao = 0xFEEF04BD;
// Larger sections than this are not read: a real record is a few hundred bytes.
inline constexpr qsizetype kTamanhoMaximoRegistroVersao = 1 << 20;

struct TraducaoVersao
{
    quint16 idioma = 0;
    quint16 paginaCodigo = 0;
    QList<std::pair<QString, QString>> textos; // key and value, in record order

    friend bool operator==(const TraducaoVersao &, const TraducaoVersao &) = default;
};

struct RegistroVersao
{
    std::array<quint32, 13> fixo{};
    QList<TraducaoVersao> traducoes;

    friend bool operator==(const RegistroVersao &, const RegistroVersao &) = default;
};

// The record's bytes, in the layout above.
QByteArray SerializaRegistroVersao(const RegistroVersao &registro);

// Reads the record at the start of the data; nothing when the data do not begin with a
// whole, well-formed record.
std::optional<RegistroVersao> AnalisaRegistroVersao(QByteArrayView dados);

// The translation's name as the string blocks are named: language and code page, four
// upper-case hexadecimal digits each ("041604E4").
QString NomeTraducao(quint16 idioma, quint16 paginaCodigo);
