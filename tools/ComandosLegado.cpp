/*
 * A dispatcher for five back-office commands. `atende` tells whether a command word is one of
 * them, and `executa` runs it, turning ErroUso into the message plus the usage text (exit code 2)
 * and Erro into the message alone (exit code 1). The commands import Paradox data and employee
 * CSVs, check the punch journal's chain, read or set the single company row, and write the AFD
 * file, optionally leaving out punches with no valid CPF. `empresa` checks every CAMPO=VALOR pair
 * before it opens the folder, and only then reads and writes the Empresa table inside one write
 * transaction.
 */
#include "tools/ComandosLegado.h"

#include "common/Documentos.h"
#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/CriacaoBanco.h"
#include "data/DiarioPonto.h"
#include "data/ErroBanco.h"
#include "data/Esquema.h"
#include "data/SenhaTabelas.h"
#include "regras/LeiauteAfd.h"
#include "tools/ExportaAfd.h"
#include "tools/ImportaFuncionarios.h"
#include "tools/ImportaParadox.h"
#include "tools/LinhaDeComando.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ComandosLegado {

// Printed after the message whenever `executa` catches ErroUso.
const QString kUso = QStringLiteral(
    "     ponto-admin importar-paradox ORIGEM PASTA [--senha SENHA] [--ignorar-erros] "
    "[--postgresql CONEXAO]\n"
    "     ponto-admin importar-funcionarios PASTA ARQUIVO.csv [--fotos PASTA_FOTOS]\n"
    "     ponto-admin verificar PASTA\n"
    "     ponto-admin empresa PASTA [CAMPO=VALOR ...]\n"
    "     ponto-admin exportar-afd PASTA --de AAAA-MM-DD --ate AAAA-MM-DD [--saida ARQUIVO] "
    "[--omitir-sem-cpf]");

namespace {

// A date option the command cannot do without.
QDate exigeData(const Argumentos &a, const QString &opcao)
{
    a.exige(opcao);
    return leData(a, opcao);
}

// Problems are printed as "left out" on `saida` when the import finished, or as "not converted" on
// `erros` when nothing was written; in that case the gravados counts show 0.
int importarParadox(const QStringList &args, QTextStream &saida, QTextStream &erros)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("ORIGEM"), QStringLiteral("PASTA")},
                                      {QStringLiteral("--senha"), QStringLiteral("--postgresql")},
                                      {QStringLiteral("--ignorar-erros")});
    ImportaParadox::Opcoes opcoes;
    opcoes.senha = a.opcao(QStringLiteral("--senha"));
    opcoes.ignorarErros = a.tem(QStringLiteral("--ignorar-erros"));
    if (a.tem(QStringLiteral("--postgresql")))
        opcoes.servidor = ConexaoServidor::deTexto(a.opcao(QStringLiteral("--postgresql")));
    const ImportaParadox::Relatorio r =
        ImportaParadox::importa(a.livres.at(0), a.livres.at(1), opcoes);
    for (const QString &aviso : r.avisos)
        saida << "Aviso: " << aviso << '\n';
    for (const ImportaParadox::Problema &p : r.problemas)
        (r.concluida ? saida : erros)
            << (r.concluida ? "Deixado de fora: " : "Não convertido: ") << p.texto() << '\n';
    for (const ImportaParadox::Contagem &c : r.tabelas) {
        saida << c.tabela << ": " << c.lidos
              << (c.lidos == 1 ? " registro lido, " : " registros lidos, ")
              << (r.concluida ? c.gravados : 0) << " gravados";
        if (c.recusados > 0)
            saida << ", " << c.recusados << " com problemas";
        saida << '\n';
    }
    if (!r.concluida) {
        erros << "ponto-admin: " << r.problemas.size()
              << " valor(es) não puderam ser convertidos; nada foi gravado (use --ignorar-erros "
                 "para deixar esses registros de fora)\n";
        return 1;
    }
    saida << "Importação concluída em " << a.livres.at(1) << ".\n";
    return 0;
}

// Here the employees are imported without a responsible person; one refused line means none are
// written.
int importarFuncionarios(const QStringList &args, QTextStream &saida, QTextStream &erros)
{
    const Argumentos a =
        leArgumentos(args, {QStringLiteral("PASTA"), QStringLiteral("ARQUIVO.csv")},
                     {QStringLiteral("--fotos")}, {});
    Pasta pasta(a.livres.at(0));
    ImportaFuncionarios importacao(a.livres.at(1), a.opcao(QStringLiteral("--fotos")));
    const ImportaFuncionarios::Resultado r = importacao.executa(pasta.banco);
    if (!r.recusas.isEmpty()) {
        for (const ImportaFuncionarios::Recusa &recusa : r.recusas)
            erros << "Linha " << recusa.linha << ": " << recusa.motivo << '\n';
        erros << "ponto-admin: " << r.recusas.size()
              << " linha(s) recusada(s); nenhum funcionário foi gravado\n";
        return 1;
    }
    saida << r.incluidos << " funcionário(s) incluído(s), " << r.alterados << " alterado(s).\n";
    return 0;
}

// Checks only the journal's chain; the first break is reported along with how many records before
// it were confirmed.
int verificar(const QStringList &args, QTextStream &saida, QTextStream &erros)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("PASTA")}, {}, {});
    Pasta pasta(a.livres.at(0));
    const DiarioPonto::Verificacao v = DiarioPonto(pasta.banco).verifica();
    if (!v.integro()) {
        erros << "O diário de ponto não confere no registro " << v.quebra << ": " << v.motivo
              << '\n'
              << v.conferidos << " registro(s) anteriores conferem.\n";
        return 1;
    }
    saida << v.conferidos << " registro(s) do diário de ponto conferidos; nenhuma quebra.\n";
    return 0;
}

// The columns of Empresa an operator sets; the kind of each document follows from its length.
const QStringList kCamposEmpresa{QStringLiteral("Documento"), QStringLiteral("Cno"),
                                 QStringLiteral("RazaoSocial"), QStringLiteral("RegistroInpi"),
                                 QStringLiteral("DocumentoDesenvolvedor")};

// A CNPJ or CPF as stored (digits only) and its kind, "1" CNPJ or "2" CPF.
QPair<QString, QString> documento(const QString &campo, const QString &valor)
{
    // Punctuation is removed first, and the CNPJ check is tried before the CPF one, so the kind
    // reflects the first check that passes. A value that passes neither raises Erro, naming the
    // field and the text as typed.
    const QString d = Documentos::soDigitos(valor);
    if (Documentos::cnpjValido(d))
        return {d, QStringLiteral("1")};
    if (Documentos::cpfValido(d))
        return {d, QStringLiteral("2")};
    throw Erro(QStringLiteral("%1 deve ser um CNPJ ou CPF válido: '%2'").arg(campo, valor));
}

// Takes PASTA followed by any number of CAMPO=VALOR pairs. With no pairs, it prints the current
// company. Every pair is checked before the folder is opened, so one bad pair means nothing is
// written.
int empresa(const QStringList &args, QTextStream &saida)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("PASTA")}, {}, {}, true);
    const DefTabela &def = Esquema::empresa();
    QList<QPair<QString, QVariant>> novos;
    for (const QString &par : a.livres.mid(1)) {
        // Rejects a pair with no '=' (indexOf gives -1) and one with an empty name, such as "=x",
        // where the index is 0.
        const qsizetype igual = par.indexOf(QLatin1Char('='));
        if (igual <= 0)
            throw ErroUso{QStringLiteral("esperado CAMPO=VALOR: %1").arg(par)};
        QString campo;
        // The name is matched without regard to case, and the spelling from kCamposEmpresa is the
        // one used in the SQL. For example, "razaosocial=X" sets RazaoSocial.
        for (const QString &c : kCamposEmpresa) {
            if (c.compare(par.left(igual), Qt::CaseInsensitive) == 0)
                campo = c;
        }
        if (campo.isEmpty())
            throw Erro(QStringLiteral("A empresa não tem o campo %1; os campos são %2")
                           .arg(par.left(igual), kCamposEmpresa.join(QStringLiteral(", "))));
        QString valor = par.mid(igual + 1).trimmed();
        // A document field also sets its kind column, TipoDocumento or TipoDocumentoDesenvolvedor,
        // to "1" or "2", and that pair is queued before the field itself.
        if (campo == QLatin1String("Documento") ||
            campo == QLatin1String("DocumentoDesenvolvedor")) {
            const auto [digitos, tipo] = documento(campo, valor);
            valor = digitos;
            novos.append({campo == QLatin1String("Documento")
                              ? QStringLiteral("TipoDocumento")
                              : QStringLiteral("TipoDocumentoDesenvolvedor"),
                          tipo});
        } else if (campo == QLatin1String("Cno")) {
            valor = Documentos::soDigitos(valor);
        }
        // The schema entry is used without a null check, so every name in kCamposEmpresa must be a
        // column of Esquema::empresa(). The length is counted after the digits are stripped.
        const DefCampo *def_ = def.campo(campo);
        if (valor.size() > def_->tamanho)
            throw Erro(QStringLiteral("%1 tem %2 caracteres; o máximo é %3")
                           .arg(campo)
                           .arg(valor.size())
                           .arg(def_->tamanho));
        // A round trip through Latin-1 changes any character that Latin-1 cannot hold. "ç"
        // survives it, but "€" turns into '?', so the comparison fails.
        if (QString::fromLatin1(valor.toLatin1()) != valor)
            throw Erro(
                QStringLiteral("%1 tem caracteres que o arquivo AFD não representa").arg(campo));
        // An empty value, as in "Cno=", clears the column to NULL instead of storing an empty
        // text.
        novos.append({campo, valor.isEmpty() ? QVariant() : QVariant(valor)});
    }

    Pasta pasta(a.livres.at(0));
    BancoDados &banco = pasta.banco;
    // The table creation, the read and the write all happen inside `t`, which is confirmed only
    // once the write has succeeded.
    TransacaoEscrita t(banco);
    CriacaoBanco::criaTabelaSeFaltar(banco, def);
    QSqlQuery q(banco.conexao());
    q.setForwardOnly(true);
    // Only the first row by Registro is used; its key value identifies the row that the UPDATE
    // changes.
    if (!q.exec(QStringLiteral("SELECT * FROM Empresa ORDER BY Registro")))
        throw erroDeBanco(q.lastError());
    const bool temLinha = q.next();
    const QSqlRecord linha = temLinha ? q.record() : QSqlRecord();
    const QVariant chave = temLinha ? linha.value(def.chave) : QVariant();
    // Releases the reading query before the write on the same connection.
    q.finish();
    // Prints every column except the key, with empty values when there is no row yet.
    if (novos.isEmpty()) {
        for (const DefCampo &c : def.campos) {
            if (c.nome != def.chave)
                saida << c.nome << " = " << (temLinha ? linha.value(c.nome).toString() : QString())
                      << '\n';
        }
        return 0;
    }
    QStringList nomes;
    QVariantList valores;
    for (const auto &[nome, valor] : novos) {
        nomes << nome;
        valores << valor;
    }
    QSqlQuery grava(banco.conexao());
    // With a row, the pairs become "N1 = ?, N2 = ?", and the key is bound last for the WHERE. For
    // example, "Documento=..." gives "UPDATE Empresa SET TipoDocumento = ?, Documento = ? WHERE
    // <key> = ?". With no row, an INSERT is built with one "?" per name.
    if (temLinha) {
        QStringList atribuicoes;
        for (const QString &n : std::as_const(nomes))
            atribuicoes << n + QStringLiteral(" = ?");
        grava.prepare(QStringLiteral("UPDATE Empresa SET %1 WHERE %2 = ?")
                          .arg(atribuicoes.join(QStringLiteral(", ")), def.chave));
        valores << chave;
    } else {
        grava.prepare(
            QStringLiteral("INSERT INTO Empresa (%1) VALUES (%2)")
                .arg(nomes.join(QStringLiteral(", ")),
                     QStringList(nomes.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    }
    // The values are bound by position, in the same order as `nomes`, followed by the key when the
    // row is updated.
    for (const QVariant &v : std::as_const(valores))
        grava.addBindValue(v);
    if (!grava.exec())
        throw erroDeBanco(grava.lastError());
    t.confirma();
    saida << "Empresa gravada.\n";
    return 0;
}

int exportarAfd(const QStringList &args, QTextStream &saida, QTextStream &erros)
{
    const Argumentos a =
        leArgumentos(args, {QStringLiteral("PASTA")},
                     {QStringLiteral("--de"), QStringLiteral("--ate"), QStringLiteral("--saida")},
                     {QStringLiteral("--omitir-sem-cpf")});
    const QDate de = exigeData(a, QStringLiteral("--de"));
    const QDate ate = exigeData(a, QStringLiteral("--ate"));
    if (de > ate)
        throw ErroUso{QStringLiteral("--de é posterior a --ate")};
    Pasta pasta(a.livres.at(0));
    // With --omitir-sem-cpf, punches with no valid CPF are left out of the file. Without it, such
    // punches make gera return empty content, and the command refuses to write.
    const ExportaAfd::Resultado r =
        ExportaAfd::gera(pasta.banco, de, ate, a.tem(QStringLiteral("--omitir-sem-cpf")),
                         QDateTime::currentDateTime());
    // The same omissions are refusals on `erros` when no file was made, or notes on `saida` when
    // they were only left out of it.
    for (const ExportaAfd::Omissao &o : r.omissoes)
        (r.conteudo.isEmpty() ? erros : saida)
            << (r.conteudo.isEmpty() ? "Sem CPF válido: " : "Deixado de fora: ") << "registro "
            << o.nsr << ", funcionário " << o.codigo << ", "
            << o.momento.toString(QStringLiteral("dd/MM/yyyy hh:mm")) << " (" << o.motivo << ")\n";
    if (r.conteudo.isEmpty()) {
        erros << "ponto-admin: " << r.omissoes.size()
              << " marcação(ões) sem CPF válido não podem constar do AFD; cadastre o CPF ou use "
                 "--omitir-sem-cpf\n";
        return 1;
    }
    const QString destino =
        a.tem(QStringLiteral("--saida")) ? a.opcao(QStringLiteral("--saida")) : r.nomePadrao;
    // QSaveFile replaces the destination only at commit, so a failed open, a short write or a
    // failed commit leaves any earlier file as it was and raises Erro.
    QSaveFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(r.conteudo) != r.conteudo.size() ||
        !arquivo.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                       .arg(QDir::toNativeSeparators(destino), arquivo.errorString()));
    saida << "AFD gravado em " << destino << " com " << r.marcacoes << " marcação(ões).\n";
    return 0;
}

} // namespace

bool atende(const QString &comando)
{
    // An exact, case-sensitive match against the five command words that `executa` handles.
    return QStringList{QStringLiteral("importar-paradox"), QStringLiteral("importar-funcionarios"),
                       QStringLiteral("verificar"), QStringLiteral("empresa"),
                       QStringLiteral("exportar-afd")}
        .contains(comando);
}

int executa(const QString &comando, const QStringList &argumentos, QTextStream &saida,
            QTextStream &erros)
{
    // Only ErroUso and Erro are caught here; any other exception passes on to the caller.
    try {
        if (comando == QLatin1String("importar-paradox"))
            return importarParadox(argumentos, saida, erros);
        if (comando == QLatin1String("importar-funcionarios"))
            return importarFuncionarios(argumentos, saida, erros);
        if (comando == QLatin1String("verificar"))
            return verificar(argumentos, saida, erros);
        if (comando == QLatin1String("empresa"))
            return empresa(argumentos, saida);
        if (comando == QLatin1String("exportar-afd"))
            return exportarAfd(argumentos, saida, erros);
        // A word that `atende` would refuse is treated as a command-line error: message, usage
        // text and exit code 2.
        throw ErroUso{QStringLiteral("comando desconhecido: %1").arg(comando)};
    } catch (const ErroUso &e) {
        erros << "ponto-admin: " << e.mensagem << '\n' << "uso:\n" << kUso << '\n';
        return 2;
    } catch (const Erro &e) {
        erros << "ponto-admin: " << e.mensagem() << '\n';
        return 1;
    }
}

} // namespace ComandosLegado
