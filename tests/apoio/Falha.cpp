/*
 * Runs f and returns the message of any Erro it throws; other exceptions pass through to the
 * caller.
 */
#include "tests/apoio/Falha.h"

#include "common/Erro.h"

QString falhaDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Erro &e) {
        return e.mensagem();
    }
    return {};
}
