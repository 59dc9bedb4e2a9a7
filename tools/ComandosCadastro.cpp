/*
 * Implements the back-office commands that write employees, operators and the single-row Parametro
 * and Empresa tables of a data folder. Each command parses its command line with leArgumentos,
 * opens the folder as a Pasta, checks the table's layout and writes inside a TransacaoEscrita.
 * Every check that can throw Erro runs before t.confirma(), and the error texts state that nothing
 * was written. The parametros and empresa commands share editaLinhaUnica and differ only through
 * an EdicaoLinhaUnica: its field parser, whether the table may be created, the texts printed and
 * whether the change is journaled. When RegistroLegal reports an active legal register, employee
 * and employer writes require a responsible person and are recorded through DiarioCadastro, after
 * which the folder's journal is sealed.
 */
#include "tools/ComandosCadastro.h"

#include "common/CodePage1252.h"
#include "common/Documentos.h"
#include "common/Erro.h"
#include "common/Funcoes.h"
#include "common/Relogio.h"
#include "data/BancoDados.h"
#include "data/CadastroFuncionarios.h"
#include "data/CadastroOperadores.h"
#include "data/Campo.h"
#include "data/CriacaoBanco.h"
#include "data/RegistroLegal.h"
#include "data/TabelaLinhaUnica.h"
#include "regras/Identificacao.h"
#include "tools/ConverteValor.h"
#include "tools/DiarioCadastro.h"
#include "tools/LinhaDeComando.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <functional>

namespace ComandosCadastro {
namespace {

// The limit is in QString characters (UTF-16 units), and a value exactly at the maximum passes.
// For example, a 7-character password with maximo 6 raises "A senha tem 7 caracteres; o máximo é
// 6".
void exigeTamanho(const QString &rotulo, const QString &valor, int maximo)
{
    if (valor.size() > maximo)
        throw Erro(QStringLiteral("%1 tem %2 caracteres; o máximo é %3")
                       .arg(rotulo)
                       .arg(valor.size())
                       .arg(maximo));
}

// A missing path or a directory gets its own message before any open is attempted. The bytes are
// kept only if QImage can decode them, and the raw file contents are returned, not a re-encoded
// image.
QByteArray leFoto(const QString &arquivo)
{
    QFile f(arquivo);
    if (!QFileInfo(arquivo).isFile())
        throw Erro(QStringLiteral("O arquivo de foto não existe: %1").arg(arquivo));
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o arquivo de foto %1: %2")
                       .arg(arquivo, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (QImage::fromData(bytes).isNull())
        throw Erro(QStringLiteral("O arquivo %1 não é uma imagem legível").arg(arquivo));
    return bytes;
}

// ---- the single-row tables ---------------------------------------------------------------

using ValoresCampo = CadastroFuncionarios::Valores;

// What tells one single-row table's editing from another's.
struct EdicaoLinhaUnica
{
    // The definition is held by reference, so it must outlive the struct; both users pass what
    // Esquema returns.
    const DefTabela &def;
    // The columns and program values one CAMPO=VALOR sets; raises Erro for a wrong one.
    std::function<ValoresCampo(const QString &campo, const QString &valor)> lePar;
    // True for a table that came after the data folder: it is created on its first write.
    bool criaTabela = false;
    // What the listing says of a table without its row; empty lists the columns empty.
    QString semLinha;
    // The line printed once the write is confirmed.
    QString gravada;
    // True for the employer: a change takes --responsavel and is journaled.
    bool registraNoDiario = false;
};

// A legal register may not restrict punching to hours: with a complete employer record the
// punch-hours check stays off. Checked on the tables as a change leaves them, inside its
// transaction, so that neither the employer nor the parameters can turn the pair on.
void confereRegistroLegal(BancoDados &banco)
{
    // Without an active legal register, any UsaVerificacao value is accepted.
    if (!RegistroLegal::ativo(banco))
        return;
    // The row is read inside the caller's transaction, so it reflects a write just made; a missing
    // row counts as not "S".
    const std::optional<QSqlRecord> parametros = TabelaLinhaUnica(banco, Esquema::parametro()).le();
    if (parametros &&
        parametros->value(QStringLiteral("UsaVerificacao")).toString() == QLatin1String("S"))
        throw Erro(QStringLiteral(
            "Com a empresa cadastrada o ponto é um registro legal, que não pode restringir os "
            "horários de marcação: UsaVerificacao=S não é aceito (grave UsaVerificacao=N); nada "
            "foi gravado"));
}

// Each pair is split at its first '=', so the value may itself contain '='. For example,
// "Local=A=B" sets Local to "A=B". A pair without '=' or starting with '=' is a usage error. One
// pair may yield several columns, such as a document and its Tipo column, and a repeated CAMPO is
// appended again rather than merged.
ValoresCampo leParesCampoValor(const QStringList &pares, const EdicaoLinhaUnica &edicao)
{
    ValoresCampo novos;
    for (const QString &par : pares) {
        const qsizetype igual = par.indexOf(QLatin1Char('='));
        if (igual <= 0)
            throw ErroUso{QStringLiteral("esperado CAMPO=VALOR: %1").arg(par)};
        novos << edicao.lePar(par.left(igual), par.mid(igual + 1));
    }
    return novos;
}

// Prints every column except the key as "NOME = valor". When the row is missing and semLinha is
// empty, the names are printed with empty values.
void listaLinhaUnica(BancoDados &banco, const EdicaoLinhaUnica &edicao, QTextStream &saida)
{
    const std::optional<QSqlRecord> linha = TabelaLinhaUnica(banco, edicao.def).le();
    if (!linha && !edicao.semLinha.isEmpty()) {
        saida << edicao.semLinha << '\n';
        return;
    }
    for (const DefCampo &campo : edicao.def.campos) {
        if (campo.nome != edicao.def.chave)
            saida << campo.nome << " = "
                  << (linha ? Campo(campo.nome, linha->value(campo.nome)).asString() : QString())
                  << '\n';
    }
}

// Lists the table's row without CAMPO=VALOR pairs, or writes them into it.
int editaLinhaUnica(const QStringList &args, const EdicaoLinhaUnica &edicao, QTextStream &saida)
{
    // The first free argument is the folder. The --responsavel option is listed only when the
    // change is journaled.
    const Argumentos a = leArgumentos(
        args, {QStringLiteral("PASTA")},
        edicao.registraNoDiario ? QStringList{QStringLiteral("--responsavel")} : QStringList(), {},
        true);
    // Pairs are parsed and validated before the folder is opened, so a bad value fails without
    // touching the database.
    const ValoresCampo novos = leParesCampoValor(a.livres.mid(1), edicao);
    const QString responsavel = DiarioCadastro::responsavel(a);
    Pasta pasta(a.pasta());
    BancoDados &banco = pasta.banco;
    // A table that may be created on its first write is not verified here, since it may not exist
    // yet.
    if (!edicao.criaTabela)
        pasta.verifica(edicao.def);
    // With no pairs the command only lists, and no transaction is opened.
    if (novos.isEmpty()) {
        listaLinhaUnica(banco, edicao, saida);
        return 0;
    }
    TransacaoEscrita t(banco);
    // Creates the table; if it already existed, adds any columns it lacks.
    if (edicao.criaTabela && !CriacaoBanco::criaTabelaSeFaltar(banco, edicao.def))
        CriacaoBanco::criaColunasSeFaltarem(banco, edicao.def);
    // The employer record and the register state are captured before the write. The journal
    // compares the old record with the new one, and the state lets the check below refuse
    // switching a register off.
    const std::optional<LeiauteAfd::Identificacao> empresaAntes = RegistroLegal::le(banco);
    const bool registroLegalAntes = RegistroLegal::ativo(banco);
    Sql::Valores valores;
    for (const auto &[campo, valor] : novos)
        valores.append({campo->nome, banco.dialeto().paraBanco(valor, campo->tipo)});
    TabelaLinhaUnica(banco, edicao.def).grava(valores);
    // Runs after the write, so it sees the rows as they would be committed, whichever of the two
    // tables changed.
    confereRegistroLegal(banco);
    if (edicao.registraNoDiario) {
        const bool registroLegal = RegistroLegal::ativo(banco);
        // The register keeps what it recorded: it cannot be turned back into an installation
        // that journals nothing.
        if (registroLegalAntes && !registroLegal)
            throw Erro(QStringLiteral("Com a empresa cadastrada o ponto é um registro legal: "
                                      "Documento, RazaoSocial, RegistroInpi e "
                                      "DocumentoDesenvolvedor não podem ficar vazios; nada foi "
                                      "gravado"));
        // The requirement follows the state after the write, so the write that first completes the
        // employer record already needs --responsavel.
        DiarioCadastro::exigeResponsavel(registroLegal, responsavel);
        DiarioCadastro::empresaGravada(banco, empresaAntes, responsavel, Relogio::agora());
    }
    t.confirma();
    saida << edicao.gravada << '\n';
    // Sealing happens only after the commit, and a warning from it is printed without failing the
    // command.
    if (edicao.registraNoDiario)
        if (const QString aviso = pasta.selaDiario(); !aviso.isEmpty())
            saida << aviso << '\n';
    return 0;
}

// An empty text becomes a null QVariant for any column type, clearing the column. Hora must have
// the exact shape hh:mm:ss and form a valid time, so "7:30:00" and "25:00:00" fail. Numero and
// Moeda reject unparsable text as well as infinities and NaN. Any other type throws unless the
// text is empty.
QVariant valorDeParametro(const DefCampo &campo, const QString &texto)
{
    if (texto.isEmpty())
        return QVariant();
    switch (campo.tipo) {
    case TipoCampo::Alfa:
        exigeTamanho(QStringLiteral("O valor de %1").arg(campo.nome), texto, campo.tamanho);
        return texto;
    case TipoCampo::Hora: {
        static const QRegularExpression hora(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
        const QTime t = QTime::fromString(texto, QStringLiteral("hh:mm:ss"));
        if (!hora.match(texto).hasMatch() || !t.isValid())
            throw Erro(QStringLiteral("%1 deve ser uma hora no formato hh:mm:ss: '%2'")
                           .arg(campo.nome, texto));
        return t;
    }
    case TipoCampo::Numero:
    case TipoCampo::Moeda: {
        bool ok = false;
        const double numero = texto.toDouble(&ok);
        if (!ok || !std::isfinite(numero))
            throw Erro(QStringLiteral("%1 deve ser um número: '%2'").arg(campo.nome, texto));
        return numero;
    }
    default:
        break;
    }
    throw Erro(QStringLiteral("O campo %1 não pode ser alterado por aqui").arg(campo.nome));
}

// The key column cannot be set, and an unknown name is refused. One CAMPO=VALOR yields exactly one
// column.
ValoresCampo parDeParametro(const QString &nome, const QString &valor)
{
    const DefTabela &def = Esquema::parametro();
    const DefCampo *campo = def.campo(nome);
    if (!campo || campo->nome == def.chave)
        throw Erro(QStringLiteral("A tabela Parametro não tem o campo %1").arg(nome));
    return {{campo, valorDeParametro(*campo, valor)}};
}

// The columns of Empresa an operator sets; the kind of each document follows from its length.
const QStringList kCamposEmpresa{QStringLiteral("Documento"),
                                 QStringLiteral("Cno"),
                                 QStringLiteral("RazaoSocial"),
                                 QStringLiteral("RegistroInpi"),
                                 QStringLiteral("DocumentoDesenvolvedor"),
                                 QStringLiteral("Local")};

// A CNPJ or CPF as stored (without its punctuation; an alphanumeric CNPJ keeps its letters,
// in capitals) and its kind, "1" CNPJ or "2" CPF.
QPair<QString, QString> documento(const QString &campo, const QString &valor)
{
    // Punctuation is stripped first, then CNPJ is tried before CPF; the kind comes from whichever
    // validation passes.
    const QString d = Documentos::semPontuacao(valor);
    if (Documentos::cnpjValido(d))
        return {d, QStringLiteral("1")};
    if (Documentos::cpfValido(d))
        return {d, QStringLiteral("2")};
    throw Erro(QStringLiteral("%1 deve ser um CNPJ ou CPF válido: '%2'").arg(campo, valor));
}

// The match ignores case and returns the canonical spelling, so "razaosocial" sets RazaoSocial.
QString campoDaEmpresa(const QString &nome)
{
    for (const QString &c : kCamposEmpresa) {
        if (c.compare(nome, Qt::CaseInsensitive) == 0)
            return c;
    }
    throw Erro(QStringLiteral("A empresa não tem o campo %1; os campos são %2")
                   .arg(nome, kCamposEmpresa.join(QStringLiteral(", "))));
}

ValoresCampo parDaEmpresa(const QString &nome, const QString &texto)
{
    const DefTabela &def = Esquema::empresa();
    const QString campo = campoDaEmpresa(nome);
    // Surrounding spaces are dropped before any check.
    QString valor = texto.trimmed();
    ValoresCampo valores;
    // A document also sets its kind column. For example, Documento given a valid CPF appends
    // TipoDocumento = "2" ahead of Documento itself.
    if (campo == QLatin1String("Documento") || campo == QLatin1String("DocumentoDesenvolvedor")) {
        const auto [digitos, tipo] = documento(campo, valor);
        valor = digitos;
        valores.append({def.campo(QStringLiteral("Tipo") + campo), tipo});
    } else if (campo == QLatin1String("Cno")) {
        // Cno keeps only its digits.
        valor = Documentos::soDigitos(valor);
    } else if (campo == QLatin1String("RegistroInpi") && !valor.isEmpty() &&
               !Documentos::registroInpiValido(valor)) {
        // The number goes into a numeric field of the legal file and into its name.
        throw Erro(QStringLiteral("RegistroInpi deve ter 17 algarismos: '%1'").arg(valor));
    }
    // The length is checked on the normalized value, after punctuation has been removed.
    exigeTamanho(campo, valor, def.campo(campo)->tamanho);
    // Round-tripping through Latin-1 detects any character outside it; for example, a "€" in
    // RazaoSocial fails here.
    if (QString::fromLatin1(valor.toLatin1()) != valor)
        throw Erro(QStringLiteral("%1 tem caracteres que o arquivo AFD não representa").arg(campo));
    // An empty value is stored as null.
    valores.append({def.campo(campo), valor.isEmpty() ? QVariant() : QVariant(valor)});
    return valores;
}

} // namespace

// ---- funcionario -------------------------------------------------------------------------

void gravaFuncionario(BancoDados &banco, const Funcionario &f)
{
    // Nome and Senha are always written. The optional fields are added only when set, so an absent
    // option leaves the stored value unchanged.
    const DefTabela &def = Esquema::funcionar();
    ValoresCampo valores{{def.campo(QStringLiteral("Nome")), f.nome},
                         {def.campo(QStringLiteral("Senha")), f.senha}};
    if (f.tabela)
        valores.append({def.campo(QStringLiteral("CodigoTabela")), *f.tabela});
    if (f.foto)
        valores.append({def.campo(QStringLiteral("Foto")), *f.foto});
    if (f.cpf)
        valores.append({def.campo(QStringLiteral("Cic")), *f.cpf});
    CadastroFuncionarios(banco).grava(f.codigo, valores);
}

int funcionario(const QStringList &args, QTextStream &saida, QTextStream &)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("PASTA")},
                                      {QStringLiteral("--codigo"), QStringLiteral("--nome"),
                                       QStringLiteral("--senha"), QStringLiteral("--tabela"),
                                       QStringLiteral("--foto"), QStringLiteral("--cpf"),
                                       QStringLiteral("--responsavel")},
                                      {}, false);
    Funcionario f;
    f.codigo = a.exige(QStringLiteral("--codigo"));
    f.nome = a.exige(QStringLiteral("--nome"));
    f.senha = a.exige(QStringLiteral("--senha"));
    // The code is normalized after it is read, and the normalized form is what gets written,
    // journaled and printed.
    f.codigo = CodigoParaCadastro(f.codigo);
    exigeTamanho(QStringLiteral("O nome"), f.nome, 50);
    exigeTamanho(QStringLiteral("A senha"), f.senha, 6);
    if (a.tem(QStringLiteral("--tabela"))) {
        f.tabela = a.opcao(QStringLiteral("--tabela"));
        exigeTamanho(QStringLiteral("O código da tabela"), *f.tabela, 3);
    }
    if (a.tem(QStringLiteral("--foto")))
        f.foto = leFoto(a.opcao(QStringLiteral("--foto")));
    // A CPF error is rewrapped so the message says the employee was not saved.
    if (a.tem(QStringLiteral("--cpf"))) {
        try {
            f.cpf = ConverteValor::cpf(a.opcao(QStringLiteral("--cpf")));
        } catch (const Erro &e) {
            throw Erro(QStringLiteral("O funcionário não foi gravado: %1").arg(e.mensagem()));
        }
    }
    const QString responsavel = DiarioCadastro::responsavel(a);
    Pasta pasta(a.pasta());
    pasta.verifica(Esquema::funcionar());
    TransacaoEscrita t(pasta.banco);
    // The register state is read inside the transaction, so it matches what the journal sees.
    const bool registroLegal = RegistroLegal::ativo(pasta.banco);
    DiarioCadastro::exigeResponsavel(registroLegal, responsavel);
    // The previous row is read before the write, and only when journaling, so the journal can
    // record the old values.
    const std::optional<QSqlRecord> antes =
        registroLegal ? DiarioCadastro::leFuncionario(pasta.banco, f.codigo) : std::nullopt;
    gravaFuncionario(pasta.banco, f);
    if (registroLegal)
        DiarioCadastro::funcionarioGravado(pasta.banco, f.codigo, antes, responsavel,
                                           Relogio::agora());
    t.confirma();
    saida << "Funcionário " << f.codigo << " gravado.\n";
    // Sealing follows the commit, and its warning is only printed.
    if (const QString aviso = pasta.selaDiario(); !aviso.isEmpty())
        saida << aviso << '\n';
    return 0;
}

// ---- operador ----------------------------------------------------------------------------

// The login dialog forces the name and the password to upper case, so they are stored in
// the dialog's own upper case (Maiusculas: "ß" and "µ" stay as typed);
// the password is enciphered under the sum of the name's Windows-1252 codes.
void gravaOperador(BancoDados &banco, Operador o)
{
    // Upper case is applied before the length checks, so the limits apply to the stored form.
    o.usuario = Maiusculas(o.usuario);
    o.senha = Maiusculas(o.senha);
    if (o.usuario.isEmpty())
        throw Erro(QStringLiteral("O nome do usuário está vazio"));
    exigeTamanho(QStringLiteral("O nome do usuário"), o.usuario, 40);
    exigeTamanho(QStringLiteral("A senha"), o.senha, 7);
    exigeTamanho(QStringLiteral("O controle"), o.controle, 30);
    // Exactly one character is required; which letter it is, is not checked here.
    if (o.grupo.size() != 1)
        throw Erro(QStringLiteral("O grupo deve ser uma letra (G, M, I ou U)"));
    // The key is the sum of the upper-cased name's Windows-1252 codes, so it matches the name as
    // stored.
    const QString cifra = Criptografa(o.senha, CodePage1252::sumOfCodes(o.usuario));
    CadastroOperadores(banco).grava(o.usuario, cifra, o.grupo, o.controle);
}

int operador(const QStringList &args, QTextStream &saida, QTextStream &)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("PASTA")},
                                      {QStringLiteral("--usuario"), QStringLiteral("--senha"),
                                       QStringLiteral("--grupo"), QStringLiteral("--controle")},
                                      {}, false);
    // When --controle is absent, controle defaults to "Ativo".
    Operador o{a.exige(QStringLiteral("--usuario")), a.exige(QStringLiteral("--senha")),
               a.exige(QStringLiteral("--grupo")),
               a.tem(QStringLiteral("--controle")) ? a.opcao(QStringLiteral("--controle"))
                                                   : QStringLiteral("Ativo")};
    Pasta pasta(a.pasta());
    pasta.verifica(Esquema::usuarios());
    TransacaoEscrita t(pasta.banco);
    gravaOperador(pasta.banco, o);
    t.confirma();
    saida << "Operador " << o.usuario.toUpper() << " gravado.\n";
    return 0;
}

// ---- parametros, empresa -----------------------------------------------------------------

int parametros(const QStringList &args, QTextStream &saida, QTextStream &)
{
    // Parametro must already exist, is never created, is not journaled, and a missing row is
    // reported with a sentence.
    return editaLinhaUnica(args,
                           {Esquema::parametro(), parDeParametro, false,
                            QStringLiteral("A tabela Parametro não tem nenhuma linha."),
                            QStringLiteral("Parâmetros gravados.")},
                           saida);
}

int empresa(const QStringList &args, QTextStream &saida, QTextStream &)
{
    // Empresa is created on its first write, lists empty columns when it has no row, and is
    // journaled with --responsavel.
    return editaLinhaUnica(args,
                           {Esquema::empresa(), parDaEmpresa, true, QString(),
                            QStringLiteral("Empresa gravada."), true},
                           saida);
}

} // namespace ComandosCadastro
