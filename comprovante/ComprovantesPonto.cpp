#include "comprovante/ComprovantesPonto.h"

#include "common/Documentos.h"
#include "data/BancoDados.h"
#include "data/CriacaoBanco.h"
#include "data/Esquema.h"
#include "data/RegistroLegal.h"
#include "data/Sql.h"

#include <QSqlQuery>

namespace ComprovantesPonto {
namespace {

QString textoNsr(qint64 nsr)
{
    return LeiauteAfd::numero(nsr, 9);
}

bool temTabela(BancoDados &banco, const DefTabela &tabela)
{
    return banco.dialeto().tabelaExiste(banco.conexao(), tabela.nome);
}

Guardado guardadoDaLinha(BancoDados &banco, const QSqlQuery &q)
{
    Guardado g;
    g.nsr = q.value(0).toString().toLongLong();
    g.codigo = q.value(1).toString();
    g.momento = DiarioPonto::leMomento(q.value(2).toString());
    g.pdf = banco.dialeto().doBanco(q.value(3), TipoCampo::Grafico).toByteArray();
    return g;
}

const QString kColunasGuardado = QStringLiteral("Nsr, Codigofunc, Momento, Pdf");

} // namespace

bool devido(const EntradaDiario &entrada)
{
    return entrada.marcacao() && Documentos::cpfValido(entrada.cic);
}

QList<EntradaDiario> pendentes(BancoDados &banco, qint64 desdeNsr, int limite)
{
    QList<EntradaDiario> lista;
    banco.executaLeitura([&] {
        lista.clear();
        if (!temTabela(banco, Esquema::diario()) || !RegistroLegal::ativo(banco))
            return;
        // The journal's numbers are nine-digit texts: text order is number order. Only
        // punches are owed a receipt; a journal from before the record types holds nothing else.
        const QString colunas = DiarioPonto::colunasEntrada(banco, QStringLiteral("d"));
        const bool comTipos = colunas.contains(QStringLiteral("d.Tipo"));
        const QString soMarcacoes =
            comTipos ? QStringLiteral(" AND COALESCE(d.Tipo, '7') = '7'") : QString();
        const QString sql =
            temTabela(banco, Esquema::comprovante())
                ? QStringLiteral("SELECT %1 FROM DiarioPonto d LEFT JOIN ComprovantePonto c ON "
                                 "c.Nsr = d.Nsr WHERE c.Nsr IS NULL AND d.Nsr >= ? AND d.Cic <> "
                                 "''%2 ORDER BY d.Nsr")
                : QStringLiteral("SELECT %1 FROM DiarioPonto d WHERE d.Nsr >= ? AND d.Cic <> ''%2 "
                                 "ORDER BY d.Nsr");
        QSqlQuery q = Sql::executa(banco.conexao(), sql.arg(colunas, soMarcacoes),
                                   {textoNsr(std::max<qint64>(desdeNsr, 1))});
        while (q.next()) {
            const EntradaDiario e = DiarioPonto::entradaDaLinha(q);
            if (!devido(e))
                continue;
            lista << e;
            if (limite > 0 && lista.size() >= limite)
                break;
        }
    });
    return lista;
}

std::optional<EntradaDiario> entrada(BancoDados &banco, qint64 nsr)
{
    std::optional<EntradaDiario> e;
    banco.executaLeitura([&] {
        e.reset();
        if (!temTabela(banco, Esquema::diario()))
            return;
        QSqlQuery q =
            Sql::executa(banco.conexao(),
                         QStringLiteral("SELECT %1 FROM DiarioPonto d WHERE d.Nsr = ?")
                             .arg(DiarioPonto::colunasEntrada(banco, QStringLiteral("d"))),
                         {textoNsr(nsr)});
        if (q.next())
            e = DiarioPonto::entradaDaLinha(q);
    });
    return e;
}

ConteudoComprovante conteudo(BancoDados &banco, const EntradaDiario &entrada,
                             const LeiauteAfd::Identificacao &empresa)
{
    ConteudoComprovante c;
    c.nsr = entrada.nsr;
    c.razaoSocial = empresa.razaoSocial;
    c.tipoEmpregador = empresa.tipoEmpregador;
    c.documento = empresa.documento;
    c.cno = empresa.cno;
    c.local = empresa.local;
    c.cpf = entrada.cic;
    c.momento = entrada.momento;
    c.registroInpi = empresa.registroInpi;
    c.hash = entrada.hashAfd;
    c.nome = entrada.codigo;
    banco.executaLeitura([&] {
        QSqlQuery q = Sql::executa(banco.conexao(),
                                   QStringLiteral("SELECT Nome FROM Funcionar WHERE Codigo = ?"),
                                   {entrada.codigo});
        if (q.next() && !q.value(0).toString().trimmed().isEmpty())
            c.nome = q.value(0).toString().trimmed();
    });
    return c;
}

bool grava(BancoDados &banco, const EntradaDiario &entrada, const QByteArray &pdfAssinado)
{
    bool gravou = false;
    banco.executaEscrita([&] {
        CriacaoBanco::criaTabelaSeFaltar(banco, Esquema::comprovante());
        // Two stations may make the same pending receipt at once: the unique number keeps
        // the first, and the second changes nothing.
        const std::shared_ptr<QSqlQuery> q = banco.executaGuardada(
            QStringLiteral("INSERT INTO ComprovantePonto (Nsr, Codigofunc, Momento, Pdf) VALUES "
                           "(?, ?, ?, ?) ON CONFLICT (Nsr) DO NOTHING"),
            {textoNsr(entrada.nsr), entrada.codigo, DiarioPonto::textoMomento(entrada.momento),
             banco.dialeto().paraBanco(pdfAssinado, TipoCampo::Grafico)});
        gravou = q->numRowsAffected() > 0;
        q->finish();
    });
    return gravou;
}

std::optional<Guardado> le(BancoDados &banco, qint64 nsr)
{
    std::optional<Guardado> g;
    banco.executaLeitura([&] {
        g.reset();
        if (!temTabela(banco, Esquema::comprovante()))
            return;
        QSqlQuery q = Sql::executa(
            banco.conexao(),
            QStringLiteral("SELECT %1 FROM ComprovantePonto WHERE Nsr = ?").arg(kColunasGuardado),
            {textoNsr(nsr)});
        if (q.next())
            g = guardadoDaLinha(banco, q);
    });
    return g;
}

QList<Guardado> lista(BancoDados &banco, const QString &codigo, const QDate &de, const QDate &ate)
{
    QList<Guardado> resultado;
    banco.executaLeitura([&] {
        resultado.clear();
        if (!temTabela(banco, Esquema::comprovante()))
            return;
        // Momento starts with the punch's local date, "AAAA-MM-DD": a period is a range of
        // its text, up to the day after the last.
        QSqlQuery q = Sql::executa(
            banco.conexao(),
            QStringLiteral("SELECT %1 FROM ComprovantePonto WHERE Codigofunc = ? AND Momento >= ? "
                           "AND Momento < ? ORDER BY Nsr")
                .arg(kColunasGuardado),
            {codigo, de.toString(Qt::ISODate), ate.addDays(1).toString(Qt::ISODate)});
        while (q.next())
            resultado << guardadoDaLinha(banco, q);
    });
    return resultado;
}

QString nomeArquivo(qint64 nsr, const QString &codigo)
{
    QString seguro;
    for (const QChar c : codigo.trimmed()) {
        const bool permitido = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
                               (c >= u'a' && c <= u'z') || c == u'-';
        seguro += permitido ? c : QLatin1Char('_');
    }
    return QStringLiteral("comprovante-%1-%2.pdf").arg(textoNsr(nsr), seguro);
}

} // namespace ComprovantesPonto
