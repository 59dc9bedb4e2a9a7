#include "tools/LinhaDeComando.h"

#include "common/ArquivoConfiguracao.h"
#include "common/Erro.h"
#include "data/RegistroLegal.h"
#include "data/SeloDiario.h"
#include "data/SenhaTabelas.h"
#include "data/Tabela.h"

#include <QDir>
#include <QSaveFile>

QString Argumentos::exige(const QString &nome) const
{
    if (!opcoes.contains(nome))
        throw ErroUso{QStringLiteral("falta a opção %1").arg(nome)};
    return opcoes.value(nome);
}

Argumentos leArgumentos(const QStringList &args, const QStringList &posicionais,
                        const QStringList &comValor, const QStringList &marcas, bool maisLivres)
{
    Argumentos a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (comValor.contains(arg)) {
            if (i + 1 >= args.size())
                throw ErroUso{QStringLiteral("a opção %1 precisa de um valor").arg(arg)};
            if (a.opcoes.contains(arg))
                throw ErroUso{QStringLiteral("a opção %1 foi dada duas vezes").arg(arg)};
            a.opcoes.insert(arg, args.at(++i));
        } else if (marcas.contains(arg)) {
            a.marcas << arg;
        } else if (!arg.startsWith(QLatin1String("--")) &&
                   (maisLivres || a.livres.size() < posicionais.size())) {
            a.livres << arg;
        } else {
            throw ErroUso{QStringLiteral("argumento desconhecido: %1").arg(arg)};
        }
    }
    if (a.livres.size() < posicionais.size())
        throw ErroUso{QStringLiteral("falta %1").arg(posicionais.at(a.livres.size()))};
    return a;
}

QDate leData(const Argumentos &a, const QString &opcao)
{
    if (!a.tem(opcao))
        return {};
    const QDate data = QDate::fromString(a.opcao(opcao), QStringLiteral("yyyy-MM-dd"));
    if (!data.isValid())
        throw ErroUso{
            QStringLiteral("%1 espera uma data AAAA-MM-DD: %2").arg(opcao, a.opcao(opcao))};
    return data;
}

Pasta::Pasta(const QString &pasta)
{
    sessao.adicionaSenha(SenhaTabelas::senha());
    banco.abrePasta(pasta);
}

void Pasta::verifica(const DefTabela &tabela)
{
    Tabela::verificaEstrutura(banco, tabela, {});
}

void gravaArquivo(const QString &destino, const QByteArray &conteudo)
{
    QSaveFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() ||
        !arquivo.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                       .arg(QDir::toNativeSeparators(destino), arquivo.errorString()));
}

QString Pasta::selaDiario()
{
    try {
        if (RegistroLegal::ativo(banco))
            SeloDiario(banco).selaUltima(QStringLiteral("ponto-admin-") +
                                         ArquivoConfiguracao::nomeComputador());
        return {};
    } catch (const Erro &e) {
        return QStringLiteral("Atenção: a alteração foi gravada, mas o diário não foi selado "
                              "(%1); a próxima marcação o sela.")
            .arg(e.mensagem());
    }
}
