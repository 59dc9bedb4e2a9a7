/*
 * Writes the signed receipt PDFs for punches picked either by one NSR or by an employee code and a
 * date range. It reads the matching journal entries, sorts the ones with no stored receipt into
 * those still owed and those with no right to one, and asks EmissaoComprovante to make the owed
 * ones. It then writes every stored receipt into the destination folder and reports the rest on
 * `erros`. The exit code is 0 only when every punch asked for ended up with a file.
 */
#include "tools/ComandosComprovante.h"

#include "common/Erro.h"
#include "comprovante/ComprovantesPonto.h"
#include "comprovante/EmissaoComprovante.h"
#include "data/DiarioPonto.h"
#include "data/RegistroLegal.h"
#include "regras/Identificacao.h"
#include "tools/LinhaDeComando.h"

#include <QDir>
#include <QSaveFile>

namespace ComandosComprovante {
namespace {

// Accepts only a whole number from 1 to DiarioPonto::kUltimoNsr; "0", "-3", "12x" or an empty text
// all raise ErroUso, because toLongLong leaves `ok` false or the range test fails.
qint64 leNsr(const QString &texto)
{
    bool ok = false;
    const qint64 nsr = texto.toLongLong(&ok);
    if (!ok || nsr < 1 || nsr > DiarioPonto::kUltimoNsr)
        throw ErroUso{QStringLiteral("--nsr não é um número de registro válido: %1").arg(texto)};
    return nsr;
}

} // namespace

int comprovante(const QStringList &args, QTextStream &saida, QTextStream &erros)
{
    const Argumentos a =
        leArgumentos(args, {QStringLiteral("PASTA")},
                     {QStringLiteral("--nsr"), QStringLiteral("--codigo"), QStringLiteral("--de"),
                      QStringLiteral("--ate"), QStringLiteral("--saida")},
                     {});
    const bool porNsr = a.tem(QStringLiteral("--nsr"));
    const bool porCodigo = a.tem(QStringLiteral("--codigo")) || a.tem(QStringLiteral("--de")) ||
                           a.tem(QStringLiteral("--ate"));
    // Exactly one way of choosing is allowed: both or neither are refused. A lone --de still
    // counts as the code form and fails further on, at exige("--codigo").
    if (porNsr == porCodigo)
        throw ErroUso{QStringLiteral("informe --nsr, ou --codigo com --de e --ate")};
    qint64 nsr = 0;
    QString codigo;
    QDate de;
    QDate ate;
    if (porNsr) {
        nsr = leNsr(a.opcao(QStringLiteral("--nsr")));
    } else {
        // A bad employee code is reported as a command-line error (ErroUso) rather than as a
        // general failure.
        try {
            codigo = CodigoParaCadastro(a.exige(QStringLiteral("--codigo")));
        } catch (const Erro &e) {
            throw ErroUso{e.mensagem()};
        }
        // In this form --de and --ate are both required, and each is checked before either is read
        // as a date.
        a.exige(QStringLiteral("--de"));
        a.exige(QStringLiteral("--ate"));
        de = leData(a, QStringLiteral("--de"));
        ate = leData(a, QStringLiteral("--ate"));
        if (de > ate)
            throw ErroUso{QStringLiteral("--de é posterior a --ate")};
    }
    const QString destino =
        a.tem(QStringLiteral("--saida")) ? a.opcao(QStringLiteral("--saida")) : QDir::currentPath();
    Pasta pasta(a.pasta());

    // The punches asked for, from the journal: a receipt belongs to a journaled punch.
    QList<EntradaDiario> entradas;
    if (porNsr) {
        const std::optional<EntradaDiario> e = ComprovantesPonto::entrada(pasta.banco, nsr);
        if (!e) {
            erros << "ponto-admin: o registro " << nsr << " não existe no diário de ponto\n";
            return 1;
        }
        entradas << *e;
    } else {
        // Every journal entry in the date range is read, and only this employee's entries are
        // kept.
        for (const EntradaDiario &e : DiarioPonto(pasta.banco).entradas(de, ate)) {
            if (e.codigo == codigo)
                entradas << e;
        }
        if (entradas.isEmpty()) {
            erros << "ponto-admin: nenhuma marcação do funcionário " << codigo << " de "
                  << de.toString(Qt::ISODate) << " a " << ate.toString(Qt::ISODate) << '\n';
            return 1;
        }
    }

    // Receipts owed but not made yet are made now, when the certificate allows.
    const bool legal = RegistroLegal::ativo(pasta.banco);
    // Example: if inicioRegistro is 500, a punch with NSR 480 and no receipt goes to semDireito,
    // even while the legal register is active.
    const qint64 inicio = EmissaoComprovante::inicioRegistro(pasta.banco);
    QList<EntradaDiario> faltam;
    QList<qint64> semDireito;
    for (const EntradaDiario &e : std::as_const(entradas)) {
        // A punch that already has a stored receipt needs nothing made now; it is still written
        // out in the loop below.
        if (ComprovantesPonto::le(pasta.banco, e.nsr))
            continue;
        if (legal && e.nsr >= inicio && ComprovantesPonto::devido(e))
            faltam << e;
        else
            semDireito << e.nsr;
    }
    // Called even when `faltam` is empty; whatever it cannot make comes back in `pendentes`, with
    // `motivo` giving the reason.
    const EmissaoComprovante::Resultado feitos =
        EmissaoComprovante::emite(pasta.banco, faltam, QDateTime::currentDateTime());

    // The folder is made only after emission, so receipts made above stay stored even if this step
    // raises Erro.
    if (!QDir().mkpath(destino))
        throw Erro(QStringLiteral("Não foi possível criar a pasta %1")
                       .arg(QDir::toNativeSeparators(destino)));
    int gravados = 0;
    for (const EntradaDiario &e : std::as_const(entradas)) {
        const std::optional<ComprovantesPonto::Guardado> g =
            ComprovantesPonto::le(pasta.banco, e.nsr);
        // Punches still without a receipt (pending or with no right to one) get no file here; they
        // are reported just below.
        if (!g)
            continue;
        const QString arquivo =
            QDir(destino).filePath(ComprovantesPonto::nomeArquivo(g->nsr, g->codigo));
        gravaArquivo(arquivo, g->pdf);
        saida << QDir::toNativeSeparators(arquivo) << '\n';
        ++gravados;
    }
    for (const qint64 n : std::as_const(semDireito))
        erros << "ponto-admin: a marcação " << n
              << " não tem comprovante (feita fora do registro legal ou sem CPF válido)\n";
    if (!feitos.pendentes.isEmpty())
        erros << "ponto-admin: " << feitos.pendentes.size()
              << " comprovante(s) ainda pendente(s): " << feitos.motivo << '\n';
    saida << gravados << " comprovante(s) gravado(s) em " << QDir::toNativeSeparators(destino)
          << ".\n";
    return feitos.pendentes.isEmpty() && semDireito.isEmpty() ? 0 : 1;
}

} // namespace ComandosComprovante
