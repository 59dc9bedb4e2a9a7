#pragma once

#include "common/Mensagens.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Shared pieces of the fuzz targets.
namespace Fuzz {

inline QByteArray bytes(const uint8_t *dados, size_t tamanho)
{
    return QByteArray(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
}

// Messages to operators are not shown: a target only cares that nothing goes wrong.
inline void silenciaMensagens()
{
    Mensagens::defineExibidor([](Mensagens::Tipo, const QString &) {});
}

// The environment the tests run in: no display, Brazilian regional settings. Temporary
// folders go to memory when the machine has /dev/shm: the targets that write files write
// them at every input, and a disk would make them several times slower.
inline void ambienteDosTestes()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LANG", "pt_BR.UTF-8", 1);
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    setenv("TZ", "America/Sao_Paulo", 1);
    if (!getenv("TMPDIR") && access("/dev/shm", W_OK | X_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 1);
}

// A property of the code under test does not hold: report it and stop, so that libFuzzer
// keeps the input as a crash.
[[noreturn]] inline void falha(const char *oque, const QString &detalhe = QString())
{
    std::fprintf(stderr, "PROPRIEDADE VIOLADA: %s\n%s\n", oque, qPrintable(detalhe));
    std::abort();
}

} // namespace Fuzz
