#pragma once

#include "tests/apoio/BancoTeste.h"

#include <QTemporaryDir>
#include <memory>
#include <source_location>

// A suite that runs every test on each backend in turn: initTestCase_data gives the rows,
// init() a temporary folder and the test database of the row's backend, cleanup() drops
// them again.
class FixtureBackend
{
public:
    // For initTestCase_data: the column "backend" and a row for each backend.
    static void linhas() { BancoTeste::linhasDeBackend(); }

    // For init(), on the backend of the global row, or for a test whose own rows name it.
    // False, with the test skipped or failed, when that backend cannot run here.
    bool inicia(std::source_location onde = std::source_location::current());
    bool inicia(const QString &backend,
                std::source_location onde = std::source_location::current());
    // For cleanup(): the test database goes first, then the folder that may name it.
    void encerra();

    BancoTeste &teste() { return *m_teste; }
    // The temporary folder, and a path inside it.
    QString raiz() const { return m_dir->path(); }
    QString caminho(const QString &nome) const { return m_dir->filePath(nome); }
    // The data folder of the test, inside the temporary folder.
    QString pastaDados() const { return caminho(QStringLiteral("dados")); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BancoTeste> m_teste;
};
