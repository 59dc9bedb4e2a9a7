#include "tools/PontoAdmin.h"

#include "common/Erro.h"
#include "tools/ComandosCadastro.h"
#include "tools/ComandosCertificado.h"
#include "tools/ComandosComprovante.h"
#include "tools/ComandosDiario.h"
#include "tools/ComandosInstalacao.h"
#include "tools/LinhaDeComando.h"

namespace PontoAdmin {
namespace {

const QString kUso = QStringLiteral(
    "uso: ponto-admin criar PASTA [--postgresql CONEXAO] [--demo]\n"
    "     ponto-admin funcionario PASTA --codigo CODIGO --nome NOME --senha SENHA "
    "[--tabela COD] [--foto ARQUIVO] [--cpf CPF] [--responsavel CPF]\n"
    "     ponto-admin operador PASTA --usuario NOME --senha SENHA --grupo G "
    "[--controle TEXTO]\n"
    "     ponto-admin parametros PASTA [CAMPO=VALOR ...]\n"
    "     ponto-admin registros PASTA [--de AAAA-MM-DD] [--ate AAAA-MM-DD] [--csv]\n"
    "     ponto-admin migrar PASTA --postgresql CONEXAO\n"
    "     ponto-admin importar-paradox ORIGEM PASTA [--senha SENHA] [--ignorar-erros] "
    "[--postgresql CONEXAO] [--responsavel CPF]\n"
    "     ponto-admin importar-funcionarios PASTA ARQUIVO.csv [--fotos PASTA_FOTOS] "
    "[--responsavel CPF]\n"
    "     ponto-admin verificar PASTA\n"
    "     ponto-admin empresa PASTA [CAMPO=VALOR ...] [--responsavel CPF]\n"
    "     ponto-admin exportar-afd PASTA --de AAAA-MM-DD --ate AAAA-MM-DD [--saida ARQUIVO]\n"
    "     ponto-admin certificado PASTA ARQUIVO.p12 --senha SENHA\n"
    "         (ou a senha na variável de ambiente PONTO_SENHA_CERTIFICADO, em vez de --senha)\n"
    "     ponto-admin comprovante PASTA (--nsr N | --codigo C --de AAAA-MM-DD --ate AAAA-MM-DD) "
    "[--saida PASTA]");

using Comando = int (*)(const QStringList &args, QTextStream &saida, QTextStream &erros);

struct ComandoNomeado
{
    const char *nome;
    Comando comando;
};

constexpr ComandoNomeado kComandos[] = {
    {"criar", ComandosInstalacao::criar},
    {"funcionario", ComandosCadastro::funcionario},
    {"operador", ComandosCadastro::operador},
    {"parametros", ComandosCadastro::parametros},
    {"registros", ComandosDiario::registros},
    {"migrar", ComandosInstalacao::migrar},
    {"importar-paradox", ComandosInstalacao::importarParadox},
    {"importar-funcionarios", ComandosInstalacao::importarFuncionarios},
    {"verificar", ComandosDiario::verificar},
    {"empresa", ComandosCadastro::empresa},
    {"exportar-afd", ComandosDiario::exportarAfd},
    {"certificado", ComandosCertificado::certificado},
    {"comprovante", ComandosComprovante::comprovante},
};

Comando comandoChamado(const QString &nome)
{
    for (const ComandoNomeado &c : kComandos) {
        if (nome == QLatin1String(c.nome))
            return c.comando;
    }
    throw ErroUso{QStringLiteral("comando desconhecido: %1").arg(nome)};
}

} // namespace

int executa(const QStringList &argumentos, QTextStream &saida, QTextStream &erros)
{
    try {
        if (argumentos.isEmpty())
            throw ErroUso{QStringLiteral("falta o comando")};
        return comandoChamado(argumentos.first())(argumentos.mid(1), saida, erros);
    } catch (const ErroUso &e) {
        erros << "ponto-admin: " << e.mensagem << '\n' << kUso << '\n';
        return 2;
    } catch (const Erro &e) {
        erros << "ponto-admin: " << e.mensagem() << '\n';
        return 1;
    }
}

} // namespace PontoAdmin
