#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

// The bytes of the first section of that name in an ELF file (32 or 64 bits, either byte
// order), read from an open random-access device. Gives the empty array when the device
// does not hold a well-formed ELF section table, when no section has that name, and when
// the section keeps no bytes in the file or holds more than tamanhoMaximo of them.
// Every offset and size read from the file is checked against the file's size before use,
// so any bytes at all may be handed in.
QByteArray LeSecaoElf(QIODevice &arquivo, QByteArrayView nome, qsizetype tamanhoMaximo);
