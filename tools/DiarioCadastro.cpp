#include "tools/DiarioCadastro.h"

#include "common/ArquivoConfiguracao.h"
#include "common/Documentos.h"
#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/DiarioPonto.h"
#include "data/Esquema.h"
#include "data/RegistroLegal.h"
#include "data/Sql.h"
#include "tools/ConverteValor.h"
#include "tools/LinhaDeComando.h"

#include <QSqlField>
#include <QSqlQuery>

namespace DiarioCadastro {
namespace {

const QString kOpcao = QStringLiteral("--responsavel");

// The employee's CPF as a register entry: its digits when they make a valid CPF, else empty
// (the employee is not in the register).
QString cpfNoRegistro(const QString &cic)
{
    const QString digitos = Documentos::semPontuacao(cic);
    return Documentos::cpfValido(digitos) ? digitos : QString();
}

void diarioFuncionario(BancoDados &banco, LeiauteAfd::Operacao operacao, const QString &codigo,
                       const QString &cpf, const QString &nome, bool outrosDados,
                       const QString &responsavel, const QDateTime &momento)
{
    const QString registro = LeiauteAfd::funcionario(
        0, momento, operacao, cpf, nome.trimmed(),
        outrosDados ? QStringLiteral("S") : QStringLiteral("N"), responsavel);
    DiarioPonto(banco).acrescentaRegistro(u'5', momento, LeiauteAfd::dadosDoRegistro(registro),
                                          responsavel, ArquivoConfiguracao::nomeComputador(),
                                          codigo, cpf);
}

// Whether a column other than the CPF and the name differs between the two rows.
bool outrosDadosMudaram(const QSqlRecord &antes, const QSqlRecord &depois)
{
    for (int i = 0; i < depois.count(); ++i) {
        const QString nome = depois.fieldName(i);
        if (nome.compare(QLatin1String("Cic"), Qt::CaseInsensitive) == 0 ||
            nome.compare(QLatin1String("Nome"), Qt::CaseInsensitive) == 0)
            continue;
        if (antes.value(nome) != depois.value(i))
            return true;
    }
    return false;
}

} // namespace

QString responsavel(const Argumentos &a)
{
    if (!a.tem(kOpcao))
        return {};
    try {
        return ConverteValor::cpf(a.opcao(kOpcao));
    } catch (const Erro &e) {
        throw Erro(QStringLiteral("%1: %2; nada foi gravado").arg(kOpcao, e.mensagem()));
    }
}

void exigeResponsavel(bool registroLegal, const QString &responsavel)
{
    if (registroLegal && responsavel.isEmpty())
        throw Erro(QStringLiteral(
            "Com a empresa cadastrada o ponto é um registro legal, que guarda quem fez cada "
            "alteração dos cadastros: informe o CPF do responsável com --responsavel CPF; nada "
            "foi gravado"));
}

std::optional<QSqlRecord> leFuncionario(BancoDados &banco, const QString &codigo)
{
    QSqlQuery q = Sql::executa(
        banco.conexao(), QStringLiteral("SELECT * FROM Funcionar WHERE Codigo = ?"), {codigo});
    if (!q.next())
        return std::nullopt;
    const QSqlRecord linha = q.record();
    q.finish();
    return linha;
}

void funcionarioGravado(BancoDados &banco, const QString &codigo,
                        const std::optional<QSqlRecord> &antes, const QString &responsavel,
                        const QDateTime &momento)
{
    const std::optional<QSqlRecord> depois = leFuncionario(banco, codigo);
    const auto cpfDe = [](const std::optional<QSqlRecord> &r) {
        return r ? cpfNoRegistro(r->value(QStringLiteral("Cic")).toString()) : QString();
    };
    const auto nomeDe = [](const std::optional<QSqlRecord> &r) {
        return r ? r->value(QStringLiteral("Nome")).toString() : QString();
    };
    const QString cpfAntes = cpfDe(antes);
    const QString cpfDepois = cpfDe(depois);
    using LeiauteAfd::Operacao;
    if (cpfAntes.isEmpty() && !cpfDepois.isEmpty())
        diarioFuncionario(banco, Operacao::Inclusao, codigo, cpfDepois, nomeDe(depois), false,
                          responsavel, momento);
    else if (!cpfAntes.isEmpty() && cpfDepois.isEmpty())
        diarioFuncionario(banco, Operacao::Exclusao, codigo, cpfAntes, nomeDe(antes), false,
                          responsavel, momento);
    else if (!cpfAntes.isEmpty() && (cpfAntes != cpfDepois || nomeDe(antes) != nomeDe(depois)))
        diarioFuncionario(banco, Operacao::Alteracao, codigo, cpfDepois, nomeDe(depois),
                          outrosDadosMudaram(*antes, *depois), responsavel, momento);
}

void empresaGravada(BancoDados &banco, const std::optional<LeiauteAfd::Identificacao> &antes,
                    const QString &responsavel, const QDateTime &momento)
{
    const std::optional<LeiauteAfd::Identificacao> depois = RegistroLegal::le(banco);
    if (!depois || !RegistroLegal::faltam(*depois).isEmpty())
        return;
    // A register completed before the journal kept employer records starts its journaling
    // at the first change too.
    const bool comeca = !antes || !RegistroLegal::faltam(*antes).isEmpty() ||
                        DiarioPonto(banco).ultimaEmpresaAte(DiarioPonto::kUltimoNsr) == 0;
    // The employer record shows the employer, not the program: a new INPI registration or
    // developer alone is no change of the employer.
    const auto campos = [](const LeiauteAfd::Identificacao &id) {
        return QStringList{id.tipoEmpregador, id.documento, id.cno, id.razaoSocial, id.local};
    };
    if (!comeca && campos(*antes) == campos(*depois))
        return;
    const QString registro =
        LeiauteAfd::empresa(0, momento, responsavel, depois->tipoEmpregador, depois->documento,
                            depois->cno, depois->razaoSocial, depois->local);
    DiarioPonto(banco).acrescentaRegistro(u'2', momento, LeiauteAfd::dadosDoRegistro(registro),
                                          responsavel, ArquivoConfiguracao::nomeComputador());
    if (!comeca)
        return;
    // The employees already there enter the register with it, in code order.
    QSqlQuery q =
        Sql::executa(banco.conexao(), QStringLiteral("SELECT Codigo, Cic, Nome FROM Funcionar "
                                                     "ORDER BY Codigo"));
    QList<std::tuple<QString, QString, QString>> funcionarios;
    while (q.next()) {
        const QString cpf = cpfNoRegistro(q.value(1).toString());
        if (!cpf.isEmpty())
            funcionarios.append({q.value(0).toString(), cpf, q.value(2).toString()});
    }
    q.finish();
    for (const auto &[codigo, cpf, nome] : std::as_const(funcionarios))
        diarioFuncionario(banco, LeiauteAfd::Operacao::Inclusao, codigo, cpf, nome, false,
                          responsavel, momento);
}

} // namespace DiarioCadastro
