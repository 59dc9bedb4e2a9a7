#include "comprovante/EmissaoComprovante.h"

#include "assinatura/Assinatura.h"
#include "assinatura/CertificadoA1.h"
#include "common/Erro.h"
#include "comprovante/ComprovantesPonto.h"
#include "comprovante/PaginaComprovante.h"
#include "data/CertificadoInstalacao.h"
#include "data/RegistroLegal.h"

namespace EmissaoComprovante {

qint64 inicioRegistro(BancoDados &banco)
{
    return std::max<qint64>(DiarioPonto(banco).primeiraEmpresa(), 1);
}

QByteArray emite(BancoDados &banco, const EntradaDiario &entrada,
                 const LeiauteAfd::Identificacao &empresa, const CertificadoA1 &certificado,
                 const QDateTime &agora)
{
    const QByteArray pdf =
        PaginaComprovante::pdf(ComprovantesPonto::conteudo(banco, entrada, empresa));
    const QByteArray assinado = Assinatura::assinaPdf(pdf, certificado, agora);
    ComprovantesPonto::grava(banco, entrada, assinado);
    return assinado;
}

Resultado emite(BancoDados &banco, const QList<EntradaDiario> &entradas, const QDateTime &agora)
{
    Resultado r;
    if (entradas.isEmpty())
        return r;
    auto deixaPendentes = [&](qsizetype desde, const QString &motivo) {
        for (qsizetype i = desde; i < entradas.size(); ++i)
            r.pendentes << entradas.at(i).nsr;
        r.motivo = motivo;
    };
    std::optional<CertificadoA1> certificado;
    LeiauteAfd::Identificacao empresa;
    try {
        empresa = RegistroLegal::exige(banco);
        certificado = CertificadoInstalacao::carrega(banco, agora);
    } catch (const Erro &e) {
        deixaPendentes(0, e.mensagem());
        return r;
    }
    for (const EntradaDiario &entrada : entradas) {
        try {
            emite(banco, entrada, empresa, *certificado, agora);
            ++r.feitos;
        } catch (const Erro &e) {
            r.pendentes << entrada.nsr;
            r.motivo = e.mensagem();
        }
    }
    return r;
}

Resultado emitePendentes(BancoDados &banco, qint64 desdeNsr, int limite, const QDateTime &agora)
{
    return emite(banco, ComprovantesPonto::pendentes(banco, desdeNsr, limite), agora);
}

} // namespace EmissaoComprovante
