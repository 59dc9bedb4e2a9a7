#include "tools/ImportaParadox.h"

#include "common/Erro.h"
#include "common/Funcoes.h"
#include "data/BancoDados.h"
#include "data/CargaTabela.h"
#include "data/CriacaoBanco.h"
#include "data/Esquema.h"
#include "data/SenhaTabelas.h"
#include "regras/Identificacao.h"
#include "tools/ConverteValor.h"
#include "tools/LeitorParadox.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <memory>

namespace ImportaParadox {

QString Problema::texto() const
{
    if (coluna.isEmpty())
        return QStringLiteral("%1, registro %2: %3").arg(tabela).arg(registro).arg(motivo);
    return QStringLiteral("%1, registro %2, coluna %3, valor '%4': %5")
        .arg(tabela)
        .arg(registro)
        .arg(coluna, valor, motivo);
}

namespace {

// A file of the folder by name, whatever the letter case of either; empty when absent.
QString achaArquivo(const QDir &pasta, const QString &nome)
{
    const QStringList arquivos = pasta.entryList(QDir::Files);
    for (const QString &arquivo : arquivos) {
        if (arquivo.compare(nome, Qt::CaseInsensitive) == 0)
            return pasta.filePath(arquivo);
    }
    return {};
}

// One old table read and converted, ready to be written.
struct TabelaConvertida
{
    const DefTabela *def = nullptr;
    QList<const DefCampo *> colunas; // the target columns the rows carry, in order
    QList<QVariantList> linhas;
    QList<int> registros; // the record number (from 1) of each row, for messages
};

// The day-record number as the terminal keeps it: ten digits with leading zeros.
QVariant numeroDoDia(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return {};
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,10}$"));
    const QString texto =
        valor.typeId() == QMetaType::QString
            ? valor.toString().trimmed()
            : ConverteValor::paraCampo({QString(), TipoCampo::Alfa, 10}, valor).toString();
    if (!digitos.match(texto).hasMatch())
        throw Erro(QStringLiteral("o número do registro do dia deve ter até 10 algarismos"));
    return texto.rightJustified(10, QLatin1Char('0'));
}

// The employee's code as every back-office entry stores it, so that the terminal finds it.
QVariant codigoDoFuncionario(const QVariant &valor)
{
    const QString texto =
        !valor.isValid() || valor.isNull() ? QString()
        : valor.typeId() == QMetaType::QString
            ? valor.toString()
            : ConverteValor::paraCampo({QString(), TipoCampo::Alfa, 255}, valor).toString();
    return CodigoParaCadastro(texto);
}

// The employee's CPF as the back office stores it (its 11 digits), or none; a CPF that is
// there but does not check cannot identify anyone in the legal punch file.
QVariant cpfDoFuncionario(const QVariant &valor)
{
    const QString texto =
        !valor.isValid() || valor.isNull() ? QString()
        : valor.typeId() == QMetaType::QString
            ? valor.toString()
            : ConverteValor::paraCampo({QString(), TipoCampo::Alfa, 255}, valor).toString();
    if (texto.trimmed().isEmpty())
        return {};
    return ConverteValor::cpf(texto);
}

// The target columns the old table has, and where each is in the old table; the columns
// on either side alone are reported.
QList<int> casaColunas(const LeitorParadox &leitor, const DefTabela &def, TabelaConvertida &t,
                       Relatorio &relatorio)
{
    QList<int> origem;
    for (const DefCampo &campo : def.campos) {
        const int indice = leitor.indice(campo.nome);
        if (indice >= 0) {
            t.colunas << &campo;
            origem << indice;
        } else if (campo.nome != def.chave) {
            relatorio.avisos << QStringLiteral("%1: o arquivo antigo não tem a coluna %2; ela "
                                               "fica vazia")
                                    .arg(def.nome, campo.nome);
        }
    }
    for (const LeitorParadox::Campo &campo : leitor.campos()) {
        if (!def.campo(campo.nome))
            relatorio.avisos << QStringLiteral("%1: a coluna %2 (%3) do arquivo antigo não existe "
                                               "no banco novo e não foi copiada")
                                    .arg(def.nome, campo.nome, LeitorParadox::descricaoTipo(campo));
    }
    return origem;
}

// One old record as a row of the target columns; the problems found instead, if any.
QVariantList converteRegistro(const LeitorParadox &leitor, const TabelaConvertida &t,
                              const QList<int> &origem, int r, QList<Problema> &problemas)
{
    const DefTabela &def = *t.def;
    const int numero = r + 1;
    QVariantList linha;
    QList<QVariant> valores;
    try {
        valores = leitor.registro(r);
    } catch (const Erro &e) {
        problemas << Problema{def.nome, numero, QString(), QString(), e.mensagem()};
    }
    for (int c = 0; c < t.colunas.size() && problemas.isEmpty(); ++c) {
        const DefCampo &campo = *t.colunas.at(c);
        const QVariant &valor = valores.at(origem.at(c));
        try {
            if (&def == &Esquema::epontos() && campo.nome == QLatin1String("Numero"))
                linha << numeroDoDia(valor);
            else if (&def == &Esquema::funcionar() && campo.nome == QLatin1String("Codigo"))
                linha << codigoDoFuncionario(valor);
            else if (&def == &Esquema::funcionar() && campo.nome == QLatin1String("Cic"))
                linha << cpfDoFuncionario(valor);
            else
                linha << ConverteValor::paraCampo(campo, valor);
        } catch (const Erro &e) {
            problemas << Problema{def.nome, numero, campo.nome, ConverteValor::descricao(valor),
                                  e.mensagem()};
        }
    }
    return linha;
}

TabelaConvertida converte(const LeitorParadox &leitor, const DefTabela &def, Relatorio &relatorio,
                          Contagem &contagem)
{
    TabelaConvertida t;
    t.def = &def;
    const QList<int> origem = casaColunas(leitor, def, t, relatorio);
    // Keys the new table keeps unique: a repeated one cannot be written.
    QHash<QString, int> chaves;
    const QString campoUnico = def.campoIndice;
    const int colunaUnica =
        campoUnico.isEmpty() ? -1 : int(t.colunas.indexOf(def.campo(campoUnico)));
    contagem.lidos = leitor.registros();
    for (int r = 0; r < leitor.registros(); ++r) {
        const int numero = r + 1;
        QList<Problema> problemas;
        const QVariantList linha = converteRegistro(leitor, t, origem, r, problemas);
        if (problemas.isEmpty() && colunaUnica >= 0 && !linha.at(colunaUnica).isNull()) {
            const QString chave = linha.at(colunaUnica).toString();
            if (chaves.contains(chave))
                problemas << Problema{def.nome, numero, campoUnico, chave,
                                      QStringLiteral("repetido; o registro %1 já tem este valor")
                                          .arg(chaves.value(chave))};
            else
                chaves.insert(chave, numero);
        }
        if (!problemas.isEmpty()) {
            relatorio.problemas << problemas;
            ++contagem.recusados;
            continue;
        }
        t.linhas << linha;
        t.registros << numero;
    }
    contagem.gravados = int(t.linhas.size());
    return t;
}

// Every old table of the folder, read and converted.
QList<TabelaConvertida> leTabelas(const QString &origem, const Opcoes &opcoes, Relatorio &relatorio)
{
    const QDir dir(origem);
    if (origem.isEmpty() || !dir.exists())
        throw Erro(QStringLiteral("A pasta %1 não existe").arg(QDir::toNativeSeparators(origem)));
    const QString senha = opcoes.senha.isEmpty() ? SenhaTabelas::senha() : opcoes.senha;
    QList<TabelaConvertida> tabelas;
    for (const DefTabela *def : Esquema::tabelas()) {
        const QString arquivo = achaArquivo(dir, def->nome + QStringLiteral(".db"));
        if (arquivo.isEmpty())
            throw Erro(QStringLiteral("A pasta %1 não tem a tabela %2.DB")
                           .arg(QDir::toNativeSeparators(origem), def->nome));
        const LeitorParadox leitor(arquivo, achaArquivo(dir, def->nome + QStringLiteral(".mb")));
        if (leitor.protegida() && !leitor.senhaConfere(senha))
            throw Erro(QStringLiteral("A tabela %1 é protegida por %2; informe a senha dela com "
                                      "--senha")
                           .arg(QFileInfo(arquivo).fileName(),
                                opcoes.senha.isEmpty()
                                    ? QStringLiteral("uma senha que não é a do sistema")
                                    : QStringLiteral("outra senha")));
        Contagem contagem;
        contagem.tabela = def->nome;
        tabelas << converte(leitor, *def, relatorio, contagem);
        relatorio.tabelas << contagem;
    }
    return tabelas;
}

// Repeated day-record numbers are kept as they are; the new table then indexes the number
// without uniqueness, and the terminal's numbers go on after the greatest. Returns the
// repeated numbers, each reported with its records.
QStringList relataNumerosDoDia(const TabelaConvertida &dias, Relatorio &relatorio)
{
    const int colunaNumero =
        dias.colunas.indexOf(Esquema::epontos().campo(QStringLiteral("Numero")));
    QHash<QString, QList<int>> porNumero;
    QString maior;
    if (colunaNumero >= 0) {
        for (int i = 0; i < dias.linhas.size(); ++i) {
            const QString numero = dias.linhas.at(i).at(colunaNumero).toString();
            if (numero.isEmpty())
                continue;
            porNumero[numero] << dias.registros.at(i);
            maior = std::max(maior, numero);
        }
    }
    QStringList repetidos = porNumero.keys();
    repetidos.erase(std::remove_if(repetidos.begin(), repetidos.end(),
                                   [&](const QString &n) { return porNumero.value(n).size() < 2; }),
                    repetidos.end());
    repetidos.sort();
    for (const QString &numero : std::as_const(repetidos)) {
        QStringList registros;
        for (int r : porNumero.value(numero))
            registros << QString::number(r);
        relatorio.avisos << QStringLiteral("EPontos: o número %1 aparece nos registros %2; foi "
                                           "mantido como está")
                                .arg(numero, registros.join(QStringLiteral(", ")));
    }
    if (!maior.isEmpty())
        relatorio.avisos << QStringLiteral("EPontos: o maior número é %1; os novos registros do "
                                           "dia continuam a partir dele")
                                .arg(maior);
    return repetidos;
}

} // namespace

Relatorio importa(const QString &origem, const QString &pasta, const Opcoes &opcoes)
{
    Relatorio relatorio;
    const QList<TabelaConvertida> tabelas = leTabelas(origem, opcoes, relatorio);
    const QStringList repetidos = relataNumerosDoDia(tabelas.last(), relatorio);
    if (!relatorio.problemas.isEmpty() && !opcoes.ignorarErros)
        return relatorio;

    const auto preenche = [&](BancoDados &banco) {
        if (!repetidos.isEmpty())
            CargaTabela::permiteRepetidos(banco, Esquema::epontos(), QStringLiteral("Numero"));
        for (const TabelaConvertida &t : tabelas)
            CargaTabela::insereLinhas(banco, *t.def, t.colunas, t.linhas, t.registros);
    };
    if (opcoes.servidor)
        CriacaoBanco::criaPastaServidor(pasta, *opcoes.servidor, preenche);
    else
        CriacaoBanco::criaPastaSqlite(pasta, preenche);
    relatorio.concluida = true;
    return relatorio;
}

} // namespace ImportaParadox
