#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTextStream>
#include <optional>

class BancoDados;

// The back-office commands that write the registers a terminal works with:
//
//   ponto-admin funcionario PASTA --codigo CODIGO --nome NOME --senha SENHA [--tabela COD]
//                                 [--foto ARQUIVO] [--cpf CPF] [--responsavel CPF]
//   ponto-admin operador PASTA --usuario NOME --senha SENHA --grupo G [--controle TEXTO]
//   ponto-admin parametros PASTA [CAMPO=VALOR ...]
//   ponto-admin empresa PASTA [CAMPO=VALOR ...] [--responsavel CPF]
//
// In a legal register (see RegistroLegal) funcionario and empresa need --responsavel, and
// journal what they change (DiarioCadastro).
//
// Each takes the command line after the command word and returns the exit code; a failure
// raises Erro, a wrong command line ErroUso.
namespace ComandosCadastro {

int funcionario(const QStringList &args, QTextStream &saida, QTextStream &erros);
int operador(const QStringList &args, QTextStream &saida, QTextStream &erros);
int parametros(const QStringList &args, QTextStream &saida, QTextStream &erros);
int empresa(const QStringList &args, QTextStream &saida, QTextStream &erros);

struct Funcionario
{
    QString codigo; // as stored (CodigoParaCadastro)
    QString nome;
    QString senha;
    std::optional<QString> tabela;   // kept as stored when absent
    std::optional<QByteArray> foto;  // the same
    std::optional<QString> cpf = {}; // the same; its 11 digits (ConverteValor::cpf)
};
// Writes an employee, inside the caller's write transaction.
void gravaFuncionario(BancoDados &banco, const Funcionario &f);

struct Operador
{
    QString usuario;
    QString senha;
    QString grupo;
    QString controle;
};
// Writes an operator, inside the caller's write transaction: the name and the password in
// the login dialog's upper case, the password enciphered as the login expects. Raises Erro
// for a value the login could not use.
void gravaOperador(BancoDados &banco, Operador o);

} // namespace ComandosCadastro
