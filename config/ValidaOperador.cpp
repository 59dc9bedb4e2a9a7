#include "config/ValidaOperador.h"

#include "common/CodePage1252.h"
#include "common/Erro.h"
#include "common/Funcoes.h"
#include "common/Mensagens.h"
#include "common/Sistema.h"
#include "config/TF_LoginSistema.h"
#include "data/Tabela.h"
#include "ui/TadLabelComboBox.h"
#include "ui/TadLabelEdit.h"

#include <memory>

namespace {

constexpr int kTentativas = 3;

// The message with the number of tries left in place of "%d".
QString comRestantes(const char *texto, int restantes)
{
    return QString::fromUtf8(texto).replace(QStringLiteral("%d"), QString::number(restantes));
}

// The 1-based position of the group in "GMIU", letter case significant; 0 when not there,
// the empty group included.
int nivelDoGrupo(const QString &grupo)
{
    return grupo.isEmpty() ? 0 : int(QStringLiteral("GMIU").indexOf(grupo)) + 1;
}

} // namespace

int SomaCaracteres(const QString &texto)
{
    if (texto.isEmpty()) {
        Mensagens::mostra(Mensagens::Tipo::Erro,
                          QStringLiteral("Nome de usuário está vazio no teste de senha !!!"));
        return 0;
    }
    return CodePage1252::sumOfCodes(texto);
}

bool ValidaOperador(Tabela &usuarios)
{
    using Mensagens::Tipo;
    const auto dialogo = std::make_unique<TF_LoginSistema>();
    try {
        for (int i = 0; i < kTentativas; ++i) {
            const int restantes = kTentativas - 1 - i;
            dialogo->Senha->clear();
            if (dialogo->exec() != QDialog::Accepted)
                return false;

            if (!usuarios.localizaChave(dialogo->NomeUsuario->currentText())) {
                Mensagens::mostra(
                    Tipo::Erro,
                    comRestantes("Usuário não encontrado, você tem mais %d tentativas !!!",
                                 restantes));
                continue;
            }
            const QString usuario = usuarios.campo(QStringLiteral("Usuario")).asString();
            const int chave = SomaCaracteres(usuario);
            if (Criptografa(dialogo->Senha->text(), chave) !=
                usuarios.campo(QStringLiteral("Senha")).asString()) {
                Mensagens::mostra(
                    Tipo::Erro,
                    comRestantes("Usuário e/ou Senha inválidos, você tem mais %d tentativas !!!",
                                 restantes));
                continue;
            }
            const QString controle = usuarios.campo(QStringLiteral("Controle")).asString();
            if (!controle.isEmpty() && controle != QStringLiteral("Ativo")) {
                Mensagens::mostra(Tipo::Informacao,
                                  comRestantes("Este usuário está sem permissão no sistema, "
                                               "você tem mais %d tentativas !!!",
                                               restantes));
                continue;
            }
            const QString grupo = usuarios.campo(QStringLiteral("Grupo")).asString();
            TSistema &sistema = Sistema();
            sistema.UsuarioLogado = usuario;
            sistema.GrupoUsuario = grupo;
            sistema.NivelUsuario = nivelDoGrupo(grupo);
            return true;
        }
    } catch (const Erro &e) {
        Mensagens::mostra(Tipo::Erro,
                          QStringLiteral("Erro ao logar usuário no sistema, ") + e.mensagem());
    } catch (const std::exception &e) {
        Mensagens::mostra(Tipo::Erro, QStringLiteral("Erro ao logar usuário no sistema, ") +
                                          QString::fromLocal8Bit(e.what()));
    }
    return false;
}
