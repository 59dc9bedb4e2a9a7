#include "common/RelatorioErro.h"
#include "data/BancoDados.h"
#include "data/SenhaTabelas.h"
#include "data/Tabela.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Until the terminal window exists, the program opens the four tables of the data folder
// beside it ("BDados") the way the terminal will, reports what it found, and ends.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(Mensagens::tituloAplicacao);
    const QString pasta =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("BDados"));
    const bool ok = RelatorioErro::protege([&] {
        Sessao &sessao = Sessao::padrao();
        sessao.adicionaAlias(QStringLiteral("BANCO_DE_DADOS"), pasta);
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados banco;
        banco.defineAlias(QStringLiteral("BANCO_DE_DADOS"));
        banco.abre();
        Tabela funcionar(banco, QStringLiteral("Funcionar.DB"));
        funcionar.defineCampoIndice(QStringLiteral("Codigo"));
        Tabela parametro(banco, QStringLiteral("Parametro.DB"));
        Tabela usuarios(banco, QStringLiteral("Usuarios.DB"));
        usuarios.defineCampoIndice(QStringLiteral("Usuario"));
        funcionar.abre();
        parametro.abre();
        usuarios.abre();
        std::printf("Tabelas abertas em %s\n", qPrintable(QDir::toNativeSeparators(pasta)));
    });
    return ok ? 0 : 1;
}
