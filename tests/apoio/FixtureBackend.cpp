/*
 * Prepares a test's database and temporary folder only after BancoTeste::exige accepts the
 * backend, which is taken from the global data row when none is given.
 */
#include "tests/apoio/FixtureBackend.h"

#include <QTest>

bool FixtureBackend::inicia(std::source_location onde)
{
    QFETCH_GLOBAL(QString, backend);
    return inicia(backend, onde);
}

bool FixtureBackend::inicia(const QString &backend, std::source_location onde)
{
    if (!BancoTeste::exige(backend, onde))
        return false;
    m_teste = std::make_unique<BancoTeste>(backend);
    m_dir = std::make_unique<QTemporaryDir>();
    return true;
}

void FixtureBackend::encerra()
{
    m_teste.reset();
    m_dir.reset();
}
