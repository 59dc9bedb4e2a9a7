#include "data/DiarioPonto.h"

#include "common/Erro.h"
#include "data/CriacaoBanco.h"
#include "data/ErroBanco.h"
#include "data/Esquema.h"
#include "data/Sql.h"
#include "regras/LeiauteAfd.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace {

QString textoNsr(qint64 nsr)
{
    return LeiauteAfd::numero(nsr, 9);
}

// The CPF as the journal keeps it: its digits, however the employee table wrote it
// ("529.982.247-25"). More digits than a CPF has are no CPF, and would not fit the column:
// the entry then has none, as for an employee without a CPF.
QString somenteDigitosDoCpf(const QString &cic)
{
    QString digitos;
    for (const QChar c : cic) {
        if (c >= u'0' && c <= u'9')
            digitos += c;
    }
    const int largura = Esquema::diario().campo(QStringLiteral("Cic"))->tamanho;
    return digitos.size() <= largura ? digitos : QString();
}

} // namespace

DiarioPonto::DiarioPonto(BancoDados &banco) : m_banco(banco) {}

QString DiarioPonto::cpfDoDiario(const QString &cic)
{
    return somenteDigitosDoCpf(cic);
}

Erro DiarioPonto::erroFimDosNumeros(qint64 ultimo)
{
    return Erro(QStringLiteral("O diário de ponto chegou ao número %1, o último que o arquivo "
                               "fiscal comporta; nada foi gravado. Avise o responsável pelo "
                               "sistema")
                    .arg(ultimo));
}

QString DiarioPonto::textoMomento(const QDateTime &momento)
{
    const int offset = momento.offsetFromUtc();
    const int minutos = std::abs(offset) / 60;
    return momento.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutos / 60, 2, 10, QLatin1Char('0'))
               .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QDateTime DiarioPonto::leMomento(const QString &texto)
{
    return QDateTime::fromString(texto, Qt::ISODate);
}

QString DiarioPonto::hashDiario(const EntradaDiario &e, const QString &hashAnterior)
{
    // The unit separator keeps one field's end from passing for the next field's start.
    const QStringList campos{textoNsr(e.nsr),
                             textoMomento(e.momento),
                             e.momento.date().toString(Qt::ISODate),
                             e.codigo,
                             e.cic,
                             e.computador,
                             e.batida,
                             e.hashAfd,
                             hashAnterior};
    return QString::fromLatin1(
        QCryptographicHash::hash(campos.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

EntradaDiario DiarioPonto::acrescenta(const QDateTime &momento, const QString &codigo,
                                      const QString &cic, const QString &computador, Batida batida)
{
    return acrescentaComo(momento, codigo, cic, computador, nomeDaBatida(batida));
}

EntradaDiario DiarioPonto::acrescentaSemHorario(const QDateTime &momento, const QString &codigo,
                                                const QString &cic, const QString &computador)
{
    return acrescentaComo(momento, codigo, cic, computador, kSemHorario);
}

EntradaDiario DiarioPonto::acrescentaComo(const QDateTime &momento, const QString &codigo,
                                          const QString &cic, const QString &computador,
                                          const QString &batida)
{
    if (!m_banco.emTransacao())
        throw Erro(QStringLiteral("O diário de ponto só é gravado dentro de uma transação"));
    // The program never drops the journal, so once a connection has found it there the
    // catalogue need not be asked again, and a punch on a server saves that query. (Each
    // opening of a database gets a connection name of its own.) A table this transaction
    // creates counts only from the next punch on: the transaction may still be rolled back.
    // A journal made before the index on the numbers' value existed gets it the same way.
    thread_local QString conexaoComDiario;
    const QString conexao = m_banco.conexao().connectionName();
    if (conexao != conexaoComDiario) {
        const bool criada = CriacaoBanco::criaTabelaSeFaltar(m_banco, Esquema::diario());
        const bool indiceCriado =
            !criada && CriacaoBanco::criaIndiceSeFaltar(m_banco, Esquema::diario(),
                                                        QStringLiteral("DiarioPontoNsrValor"));
        if (!criada && !indiceCriado)
            conexaoComDiario = conexao;
    }

    // The previous entry is the one with the greatest number by value, read from the index
    // on it: a row written by hand as '12' beside '000000020' counts as 12, and a text that
    // is not a number is passed over, so a foreign row cannot make every punch take a number
    // already used.
    QString hashAfdAnterior;
    QString hashAnterior;
    qint64 ultimo = 0;
    {
        const std::shared_ptr<QSqlQuery> q = m_banco.executaGuardada(
            QStringLiteral("SELECT %1, HashAfd, Hash FROM DiarioPonto WHERE %1 IS NOT "
                           "NULL ORDER BY %1 DESC LIMIT 1")
                .arg(Esquema::valorNumerico(QStringLiteral("Nsr"))));
        if (q->next()) {
            ultimo = q->value(0).toLongLong();
            hashAfdAnterior = q->value(1).toString();
            hashAnterior = q->value(2).toString();
        }
        q->finish();
    }
    // The legal file gives the number nine digits: past them it would be cut and repeat.
    if (ultimo >= kUltimoNsr)
        throw erroFimDosNumeros(ultimo);

    EntradaDiario e;
    e.nsr = ultimo + 1;
    e.momento = momento;
    e.codigo = codigo;
    e.cic = somenteDigitosDoCpf(cic);
    e.computador = computador.left(255);
    e.batida = batida;
    e.hashAfd = LeiauteAfd::hashMarcacao(LeiauteAfd::camposMarcacao(e.nsr, momento, e.cic),
                                         hashAfdAnterior);
    e.hash = hashDiario(e, hashAnterior);
    m_banco
        .executaGuardada(
            QStringLiteral("INSERT INTO DiarioPonto (Nsr, Momento, Data, Codigofunc, Cic, "
                           "Computador, Batida, HashAfd, Hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {textoNsr(e.nsr), textoMomento(momento),
             m_banco.dialeto().paraBanco(momento.date(), TipoCampo::Data), e.codigo, e.cic,
             e.computador, e.batida, e.hashAfd, e.hash})
        ->finish();
    return e;
}

namespace {

// The columns of an entry, in the order entradaDaLinha reads them.
const QString kColunasEntrada =
    QStringLiteral("Nsr, Momento, Codigofunc, Cic, Computador, Batida, HashAfd, Hash");

EntradaDiario entradaDaLinha(const QSqlQuery &q)
{
    EntradaDiario e;
    e.nsr = q.value(0).toString().toLongLong();
    e.momento = DiarioPonto::leMomento(q.value(1).toString());
    e.codigo = q.value(2).toString();
    e.cic = q.value(3).toString();
    e.computador = q.value(4).toString();
    e.batida = q.value(5).toString();
    e.hashAfd = q.value(6).toString();
    e.hash = q.value(7).toString();
    return e;
}

} // namespace

QList<EntradaDiario> DiarioPonto::entradas(const QDate &de, const QDate &ate) const
{
    QList<EntradaDiario> lista;
    if (!m_banco.dialeto().tabelaExiste(m_banco.conexao(), Esquema::diario().nome))
        return lista;
    QStringList condicoes;
    QVariantList valores;
    if (de.isValid()) {
        condicoes << QStringLiteral("Data >= ?");
        valores << m_banco.dialeto().paraBanco(de, TipoCampo::Data);
    }
    if (ate.isValid()) {
        condicoes << QStringLiteral("Data <= ?");
        valores << m_banco.dialeto().paraBanco(ate, TipoCampo::Data);
    }
    QSqlQuery q =
        Sql::executa(m_banco.conexao(),
                     QStringLiteral("SELECT %1 FROM DiarioPonto%2 ORDER BY Nsr")
                         .arg(kColunasEntrada, condicoes.isEmpty()
                                                   ? QString()
                                                   : QStringLiteral(" WHERE ") +
                                                         condicoes.join(QStringLiteral(" AND "))),
                     valores);
    while (q.next())
        lista << entradaDaLinha(q);
    return lista;
}

DiarioPonto::Verificacao DiarioPonto::verifica() const
{
    Verificacao v;
    if (!m_banco.dialeto().tabelaExiste(m_banco.conexao(), Esquema::diario().nome))
        return v;
    QSqlQuery q = Sql::executa(
        m_banco.conexao(),
        QStringLiteral("SELECT %1, Data FROM DiarioPonto ORDER BY Nsr").arg(kColunasEntrada));
    QString hashAfdAnterior;
    QString hashAnterior;
    qint64 esperado = 1;
    while (q.next()) {
        auto quebra = [&](qint64 nsr, const QString &motivo) {
            v.quebra = nsr;
            v.motivo = motivo;
            return v;
        };
        const QString textoNsrLido = q.value(0).toString();
        bool ok = false;
        const qint64 nsr = textoNsrLido.toLongLong(&ok);
        if (!ok || textoNsrLido != textoNsr(nsr))
            return quebra(esperado, QStringLiteral("o registro seguinte ao %1 tem o número "
                                                   "inválido '%2'")
                                        .arg(esperado - 1)
                                        .arg(textoNsrLido));
        if (nsr != esperado)
            return quebra(esperado,
                          nsr > esperado
                              ? QStringLiteral("o registro %1 não existe (apagado)").arg(esperado)
                              : QStringLiteral("o número %1 aparece mais de uma vez").arg(nsr));
        EntradaDiario e = entradaDaLinha(q);
        e.nsr = nsr;
        const QString textoMomentoLido = q.value(1).toString();
        const QDate data = m_banco.dialeto().doBanco(q.value(8), TipoCampo::Data).toDate();
        if (!e.momento.isValid() || textoMomento(e.momento) != textoMomentoLido ||
            data != e.momento.date())
            return quebra(nsr, QStringLiteral("o momento do registro %1 foi alterado").arg(nsr));
        const QString hashAfd = LeiauteAfd::hashMarcacao(
            LeiauteAfd::camposMarcacao(nsr, e.momento, e.cic), hashAfdAnterior);
        if (hashAfd != e.hashAfd || hashDiario(e, hashAnterior) != e.hash)
            return quebra(nsr, QStringLiteral("o hash do registro %1 não confere (registro "
                                              "alterado, ou o anterior foi apagado)")
                                   .arg(nsr));
        hashAfdAnterior = e.hashAfd;
        hashAnterior = e.hash;
        ++esperado;
        ++v.conferidos;
    }
    return v;
}
