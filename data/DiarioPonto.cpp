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
    // The unit separator keeps one field's end from passing for the next field's start. A
    // punch's chain is the one punches always had; another operation's also covers its type,
    // its record's fields and the person responsible.
    QStringList campos{textoNsr(e.nsr),
                       textoMomento(e.momento),
                       e.momento.date().toString(Qt::ISODate),
                       e.codigo,
                       e.cic,
                       e.computador,
                       e.batida,
                       e.hashAfd,
                       hashAnterior};
    if (!e.marcacao())
        campos << QString(e.tipo) << e.dados << e.responsavel;
    return QString::fromLatin1(
        QCryptographicHash::hash(campos.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

namespace {

EntradaDiario marcacao(const QDateTime &momento, const QString &codigo, const QString &cic,
                       const QString &computador, const QString &batida)
{
    EntradaDiario e;
    e.momento = momento;
    e.codigo = codigo;
    e.cic = cic;
    e.computador = computador;
    e.batida = batida;
    return e;
}

} // namespace

EntradaDiario DiarioPonto::acrescenta(const QDateTime &momento, const QString &codigo,
                                      const QString &cic, const QString &computador, Batida batida)
{
    return acrescentaComo(marcacao(momento, codigo, cic, computador, nomeDaBatida(batida)));
}

EntradaDiario DiarioPonto::acrescentaSemHorario(const QDateTime &momento, const QString &codigo,
                                                const QString &cic, const QString &computador)
{
    return acrescentaComo(marcacao(momento, codigo, cic, computador, kSemHorario));
}

EntradaDiario DiarioPonto::acrescentaRegistro(QChar tipo, const QDateTime &momento,
                                              const QString &dados, const QString &responsavel,
                                              const QString &computador, const QString &codigo,
                                              const QString &cic)
{
    const int tamanho = LeiauteAfd::tamanhoDosDados(tipo);
    if (tipo == u'7' || tamanho < 0)
        throw Erro(QStringLiteral("O diário de ponto não guarda registros do tipo %1").arg(tipo));
    if (dados.size() != tamanho)
        throw Erro(QStringLiteral("Um registro do tipo %1 tem %2 caracteres de dados, não %3")
                       .arg(tipo)
                       .arg(tamanho)
                       .arg(dados.size()));
    EntradaDiario e;
    e.tipo = tipo;
    e.momento = momento;
    e.codigo = codigo;
    e.cic = cic;
    e.computador = computador;
    e.dados = dados;
    e.responsavel = somenteDigitosDoCpf(responsavel);
    return acrescentaComo(e);
}

EntradaDiario DiarioPonto::acrescentaComo(EntradaDiario e)
{
    if (!m_banco.emTransacao())
        throw Erro(QStringLiteral("O diário de ponto só é gravado dentro de uma transação"));
    // The program never drops the journal, so once the database has shown it whole the
    // catalogue need not be asked again, and a punch on a server saves that query. A journal
    // made before the index on the numbers' value, or before the columns of the other record
    // types, gets them here; what this transaction makes counts only from the next punch on,
    // as the transaction may still be rolled back.
    const QString conferido = QStringLiteral("DiarioPonto");
    if (!m_banco.conferido(conferido)) {
        const bool criada = CriacaoBanco::criaTabelaSeFaltar(m_banco, Esquema::diario());
        const bool indiceCriado =
            !criada && CriacaoBanco::criaIndiceSeFaltar(m_banco, Esquema::diario(),
                                                        QStringLiteral("DiarioPontoNsrValor"));
        const bool colunasCriadas =
            !criada && CriacaoBanco::criaColunasSeFaltarem(m_banco, Esquema::diario());
        if (!criada && !indiceCriado && !colunasCriadas)
            m_banco.marcaConferido(conferido);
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

    e.nsr = ultimo + 1;
    e.cic = somenteDigitosDoCpf(e.cic);
    e.computador = e.computador.left(255);
    e.codigo = e.codigo.left(Esquema::diario().campo(QStringLiteral("Codigofunc"))->tamanho);
    e.hashAfd = e.marcacao()
                    ? LeiauteAfd::hashMarcacao(LeiauteAfd::camposMarcacao(e.nsr, e.momento, e.cic),
                                               hashAfdAnterior)
                    : hashAfdAnterior;
    e.hash = hashDiario(e, hashAnterior);
    m_banco
        .executaGuardada(
            QStringLiteral("INSERT INTO DiarioPonto (Nsr, Momento, Data, Codigofunc, Cic, "
                           "Computador, Batida, HashAfd, Hash, Tipo, Dados, Responsavel) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {textoNsr(e.nsr), textoMomento(e.momento),
             m_banco.dialeto().paraBanco(e.momento.date(), TipoCampo::Data), e.codigo, e.cic,
             e.computador, e.batida, e.hashAfd, e.hash, QString(e.tipo), e.dados, e.responsavel})
        ->finish();
    return e;
}

namespace {

// The columns of an entry, in the order DiarioPonto::entradaDaLinha reads them.
const QString kColunasEntrada = QStringLiteral(
    "Nsr, Momento, Codigofunc, Cic, Computador, Batida, HashAfd, Hash, Tipo, Dados, Responsavel");
constexpr int kColunaData = 11; // where verifica() reads Data, after those

// The journal's columns of the other record types, when the table has them: a journal from
// before them has punches only.
QString colunasLidas(BancoDados &banco)
{
    const QList<Dialeto::Coluna> colunas =
        banco.dialeto().colunas(banco.conexao(), Esquema::diario().nome);
    const bool temTipo = std::any_of(colunas.begin(), colunas.end(), [](const auto &c) {
        return c.nome.compare(QLatin1String("Tipo"), Qt::CaseInsensitive) == 0;
    });
    return temTipo ? kColunasEntrada
                   : QString(kColunasEntrada)
                         .replace(QStringLiteral("Tipo, Dados, Responsavel"),
                                  QStringLiteral("NULL, NULL, NULL"));
}

} // namespace

EntradaDiario DiarioPonto::entradaDaLinha(const QSqlQuery &q)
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
    // A row from before the record types is a punch. Any other text is kept as read, so that
    // the check names the row instead of taking it for a punch.
    const QString tipo = q.value(8).toString();
    e.tipo = tipo.isEmpty() ? u'7' : tipo.size() == 1 ? tipo.at(0) : u'?';
    e.dados = q.value(9).toString();
    e.responsavel = q.value(10).toString();
    return e;
}

QString DiarioPonto::colunasEntrada(BancoDados &banco, const QString &apelido)
{
    QStringList colunas = colunasLidas(banco).split(QStringLiteral(", "));
    if (!apelido.isEmpty())
        for (QString &c : colunas)
            if (c != QLatin1String("NULL"))
                c.prepend(apelido + QLatin1Char('.'));
    return colunas.join(QStringLiteral(", "));
}

QList<EntradaDiario> DiarioPonto::le(const QString &condicao, const QVariantList &valores) const
{
    QList<EntradaDiario> lista;
    if (!m_banco.dialeto().tabelaExiste(m_banco.conexao(), Esquema::diario().nome))
        return lista;
    QSqlQuery q = Sql::executa(
        m_banco.conexao(),
        QStringLiteral("SELECT %1 FROM DiarioPonto%2 ORDER BY Nsr")
            .arg(colunasLidas(m_banco),
                 condicao.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicao),
        valores);
    while (q.next())
        lista << entradaDaLinha(q);
    return lista;
}

QList<EntradaDiario> DiarioPonto::entradas(const QDate &de, const QDate &ate) const
{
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
    return le(condicoes.join(QStringLiteral(" AND ")), valores);
}

QList<EntradaDiario> DiarioPonto::entradasEntre(qint64 primeiro, qint64 ultimo) const
{
    return le(
        QStringLiteral("%1 BETWEEN ? AND ?").arg(Esquema::valorNumerico(QStringLiteral("Nsr"))),
        {primeiro, ultimo});
}

std::optional<QPair<qint64, qint64>> DiarioPonto::faixaDoPeriodo(const QDate &de,
                                                                 const QDate &ate) const
{
    if (!m_banco.dialeto().tabelaExiste(m_banco.conexao(), Esquema::diario().nome))
        return std::nullopt;
    QSqlQuery q = Sql::executa(
        m_banco.conexao(),
        QStringLiteral("SELECT MIN(%1), MAX(%1) FROM DiarioPonto WHERE Data >= ? AND Data <= ?")
            .arg(Esquema::valorNumerico(QStringLiteral("Nsr"))),
        {m_banco.dialeto().paraBanco(de, TipoCampo::Data),
         m_banco.dialeto().paraBanco(ate, TipoCampo::Data)});
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return QPair<qint64, qint64>{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

qint64 DiarioPonto::ultimaEmpresaAte(qint64 nsr) const
{
    if (!m_banco.dialeto().tabelaExiste(m_banco.conexao(), Esquema::diario().nome) ||
        colunasLidas(m_banco) != kColunasEntrada)
        return 0;
    QSqlQuery q =
        Sql::executa(m_banco.conexao(),
                     QStringLiteral("SELECT MAX(%1) FROM DiarioPonto WHERE Tipo = '2' AND %1 <= ?")
                         .arg(Esquema::valorNumerico(QStringLiteral("Nsr"))),
                     {nsr});
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 DiarioPonto::primeiraEmpresa() const
{
    if (!m_banco.dialeto().tabelaExiste(m_banco.conexao(), Esquema::diario().nome) ||
        colunasLidas(m_banco) != kColunasEntrada)
        return 0;
    QSqlQuery q = Sql::executa(m_banco.conexao(),
                               QStringLiteral("SELECT MIN(%1) FROM DiarioPonto WHERE Tipo = '2'")
                                   .arg(Esquema::valorNumerico(QStringLiteral("Nsr"))));
    return q.next() ? q.value(0).toLongLong() : 0;
}

DiarioPonto::Verificacao DiarioPonto::verifica() const
{
    Verificacao v;
    if (!m_banco.dialeto().tabelaExiste(m_banco.conexao(), Esquema::diario().nome))
        return v;
    QSqlQuery q = Sql::executa(
        m_banco.conexao(),
        QStringLiteral("SELECT %1, Data FROM DiarioPonto ORDER BY Nsr").arg(colunasLidas(m_banco)));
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
        const QDate data =
            m_banco.dialeto().doBanco(q.value(kColunaData), TipoCampo::Data).toDate();
        if (!e.momento.isValid() || textoMomento(e.momento) != textoMomentoLido ||
            data != e.momento.date())
            return quebra(nsr, QStringLiteral("o momento do registro %1 foi alterado").arg(nsr));
        // A punch carries no record fields of its own; another operation's fields have its
        // record type's length.
        const bool formaValida =
            e.marcacao() ? e.dados.isEmpty() && e.responsavel.isEmpty()
                         : e.tipo != u'?' && LeiauteAfd::tamanhoDosDados(e.tipo) == e.dados.size();
        const QString hashAfd =
            e.marcacao() ? LeiauteAfd::hashMarcacao(
                               LeiauteAfd::camposMarcacao(nsr, e.momento, e.cic), hashAfdAnterior)
                         : hashAfdAnterior;
        if (!formaValida || hashAfd != e.hashAfd || hashDiario(e, hashAnterior) != e.hash)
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
