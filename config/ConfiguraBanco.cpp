#include "config/ConfiguraBanco.h"

#include "common/ArquivoConfiguracao.h"
#include "common/Erro.h"
#include "common/Funcoes.h"
#include "common/Mensagens.h"
#include "common/Sistema.h"
#include "config/TF_Alias.h"
#include "data/BancoDados.h"
#include "data/SenhaTabelas.h"
#include "ui/TDirectoryEdit.h"

#include <QFileInfo>
#include <memory>

namespace {

const QString kChavePadrao = QStringLiteral("DiretorioPadrao");
const QString kChaveUser = QStringLiteral("DiretorioUser");

} // namespace

bool ConfiguraBanco(BancoDados &banco, const QString &caminhoPrograma, QWidget *pai)
{
    ArquivoConfiguracao arquivo(ArquivoConfiguracao::caminhoDaEstacao(caminhoPrograma));
    TSistema &sistema = Sistema();
    try {
        // The folder keys are read under two spellings of the one section name.
        const QString computador = ArquivoConfiguracao::nomeComputador();
        const QString secao = QStringLiteral("TelaConfigBdeVodido-") + computador;
        sistema.DiretorioPadrao = arquivo.leTexto(secao, kChavePadrao, QString());
        sistema.DiretorioUser = arquivo.leTexto(QStringLiteral("TelaConfigBdevodido-") + computador,
                                                kChaveUser, QString());
        sistema.AliasBanco = QStringLiteral("BANCO_DE_DADOS");
        if (banco.conectado())
            banco.fecha();

        std::unique_ptr<TF_Alias> dialogo;
        if (sistema.DiretorioPadrao.isEmpty() || sistema.DiretorioUser.isEmpty()) {
            dialogo = std::make_unique<TF_Alias>(sistema.AliasBanco,
                                                 QFileInfo(caminhoPrograma).absolutePath(), pai);
            if (dialogo->exec() != QDialog::Accepted)
                throw Erro(QStringLiteral("sistema não pode prosseguir sem esta configuração"));
            sistema.DiretorioPadrao = dialogo->DiretorioDd->text();
            sistema.DiretorioUser = dialogo->DiretorioUser->text();
        }

        Sessao &sessao = banco.sessao();
        sessao.defineSomenteSessao(true);
        sessao.adicionaAlias(sistema.AliasBanco, sistema.DiretorioPadrao,
                             QStringLiteral("PARADOX"));
        banco.defineAlias(sistema.AliasBanco);
        sessao.definePastaControleRede(sistema.DiretorioPadrao);
        sessao.defineCursorOcupado(true);

        // Stored only once the session accepted them, so a refused folder is asked again.
        if (dialogo) {
            arquivo.gravaTexto(secao, kChavePadrao, sistema.DiretorioPadrao);
            arquivo.gravaTexto(secao, kChaveUser, sistema.DiretorioUser);
            dialogo.reset();
        }

        sessao.adicionaSenha(Decriptografa(SenhaTabelas::cifrada(), SenhaTabelas::kChave));
        return true;
    } catch (const Erro &e) {
        Mensagens::mostra(Mensagens::Tipo::Erro,
                          QStringLiteral("Erro criando sessão de trabalho, ") + e.mensagem());
        return false;
    }
}
