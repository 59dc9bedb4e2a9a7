#include "data/RegistroPonto.h"

#include "common/ArquivoConfiguracao.h"
#include "common/Documentos.h"
#include "common/Erro.h"
#include "common/Funcoes.h"
#include "data/BatidaServidor.h"
#include "data/CriacaoBanco.h"
#include "data/DialetoPostgres.h"
#include "data/DiarioPonto.h"
#include "data/Esquema.h"
#include "data/RegistroLegal.h"
#include "data/Sql.h"
#include "regras/LeiauteAfd.h"

static_assert(BatidaServidor::kUltimoNsr == DiarioPonto::kUltimoNsr);

namespace {

// The width of Numero: a record's number is written with leading zeros to fill it.
int digitosDoNumero()
{
    return Esquema::epontos().campo(QStringLiteral("Numero"))->tamanho;
}

Erro erroFimDosNumeros(qint64 numero)
{
    return Erro(QStringLiteral("Os números dos registros do dia chegaram a %1, o último que cabe "
                               "no campo Numero; nada foi gravado. Avise o responsável pelo "
                               "sistema")
                    .arg(numero));
}

ErroSemCpf erroSemCpf(const QString &codigo)
{
    return ErroSemCpf(
        QStringLiteral("O funcionário %1 não tem CPF válido cadastrado; nada foi gravado")
            .arg(codigo));
}

// Another program may keep a longer name or table code in the employee table than the day
// record holds: the record takes what fits, rather than refusing every punch of that employee.
QString cabe(const QString &texto, const char *coluna)
{
    return texto.left(Esquema::epontos().campo(QString::fromLatin1(coluna))->tamanho);
}

} // namespace

RegistroPonto::RegistroPonto(BancoDados &banco)
    : m_banco(banco), m_epontos(banco), m_epontos1(banco)
{
    m_epontos.defineTabelaViva(QStringLiteral("EPontos"));
}

bool RegistroPonto::AbreDiaPonto(const QString &codigo, const QDate &dia)
{
    try {
        m_epontos.fecha();
        m_epontos.limpaSql();
        // A range rather than an equality: another program may have written the date with a
        // time of day ("2026-12-13 00:00:00"), and that record is the day's all the same. The
        // range still reads the (Codigofunc, Data) index.
        m_epontos.adicionaSql(QStringLiteral("SELECT * FROM EPontos WHERE Codigofunc = :codigo "
                                             "AND Data >= :data AND Data < :seguinte "
                                             "ORDER BY Registro"));
        m_epontos.defineParametro(QStringLiteral("codigo"), codigo);
        m_epontos.defineParametro(QStringLiteral("data"),
                                  m_banco.dialeto().paraBanco(dia, TipoCampo::Data));
        m_epontos.defineParametro(QStringLiteral("seguinte"),
                                  m_banco.dialeto().paraBanco(dia.addDays(1), TipoCampo::Data));
        m_epontos.abre();
        return true;
    } catch (const Erro &) {
        m_ultimaFalha = std::current_exception();
        return false;
    }
}

void RegistroPonto::relancaFalhaDoDia() const
{
    if (m_ultimaFalha)
        std::rethrow_exception(m_ultimaFalha);
    throw Erro(QStringLiteral("A consulta do dia não está aberta"));
}

int RegistroPonto::ContaDiasPonto(const QString &codigo, const QDate &dia)
{
    auto temDia = [this](const QDate &d) {
        return !m_epontos.vazia() && m_epontos.campo(QStringLiteral("Data")).asDate() == d;
    };
    int conta = 0;
    if (AbreDiaPonto(codigo, dia.addDays(-1)) && temDia(dia.addDays(-1)))
        conta = 1;
    if (AbreDiaPonto(codigo, dia) && temDia(dia))
        ++conta;
    return conta;
}

QString RegistroPonto::ProximoNumero()
{
    // The greatest by numeric value, read from the index on it: a number that another program
    // wrote without its leading zeros counts for what it is, and a text that is not a number
    // is passed over.
    const QString valor = Esquema::valorNumerico(QStringLiteral("Numero"));
    m_epontos1.fecha();
    m_epontos1.limpaSql();
    m_epontos1.adicionaSql(QStringLiteral("SELECT Numero AS UltimoNumero FROM EPontos WHERE %1 "
                                          "IS NOT NULL ORDER BY %1 DESC LIMIT 1")
                               .arg(valor));
    m_epontos1.abre();
    const QString numero = m_epontos1.vazia()
                               ? QString()
                               : m_epontos1.campo(QStringLiteral("UltimoNumero")).asString();
    m_epontos1.fecha();
    return numero;
}

std::optional<DiaPonto> RegistroPonto::diaDaConsulta(const QDate &dia) const
{
    if (!m_epontos.ativa() || m_epontos.vazia() ||
        m_epontos.campo(QStringLiteral("Data")).asDate() != dia)
        return std::nullopt;
    DiaPonto registro{dia, {}};
    for (int i = 0; i < kBatidas; ++i)
        registro.batidas[i] = m_epontos.campo(nomeDaBatida(Batida(i))).asString();
    return registro;
}

qint64 RegistroPonto::numeroSeguinte()
{
    // A data folder made before the index on the numeric value existed gets it here, in the
    // punch's transaction; once the database has shown it, the catalogue need not be asked
    // again. An index this transaction creates counts only from the next record on: the
    // transaction may still be rolled back.
    const QString indice = QStringLiteral("EPontosNumeroValor");
    if (!m_banco.conferido(indice) &&
        !CriacaoBanco::criaIndiceSeFaltar(m_banco, Esquema::epontos(), indice))
        m_banco.marcaConferido(indice);

    // The first record of an empty table gets number 1.
    const QString maior = ProximoNumero();
    qint64 numero = 0;
    if (!maior.isEmpty() && !TextoParaInteiro(maior, numero))
        throw Erro(QStringLiteral("'%1' is not a valid integer value").arg(maior));
    // Past the column's width the number would be cut or refused by the unique index on
    // every new record: stop with a message that says so instead.
    const int digitos = digitosDoNumero();
    qint64 ultimoQueCabe = 1;
    for (int i = 0; i < digitos; ++i)
        ultimoQueCabe *= 10;
    --ultimoQueCabe;
    if (numero >= ultimoQueCabe)
        throw erroFimDosNumeros(numero);
    return numero + 1;
}

void RegistroPonto::acrescentaDia(const FuncionarioPonto &funcionario, const QDate &dia,
                                  const QString &hora)
{
    const qint64 numero = numeroSeguinte();
    m_epontos.acrescenta();
    m_epontos.defineCampo(QStringLiteral("Numero"),
                          FormataZeros(quint16(digitosDoNumero()), double(numero)));
    m_epontos.defineCampo(QStringLiteral("Data"), dia);
    m_epontos.defineCampo(QStringLiteral("Codigofunc"), funcionario.codigo);
    m_epontos.defineCampo(QStringLiteral("Nomefunc"), cabe(funcionario.nome, "Nomefunc"));
    m_epontos.defineCampo(QStringLiteral("CodigoTabela"),
                          cabe(funcionario.codigoTabela, "CodigoTabela"));
    m_epontos.defineCampo(QStringLiteral("Entrada1"), hora);
    m_epontos.defineCampo(QStringLiteral("Tipoentrada"), QStringLiteral("N"));
    for (const char *total : {"Horasnormais", "Total50", "Total100", "Totaladicional", "TotalHoras",
                              "SaldoIndenizado", "SaldoCompensado"})
        m_epontos.defineCampo(QString::fromLatin1(total), 0);
    m_epontos.grava();
}

std::optional<Batida> RegistroPonto::preencheProxima(const DiaPonto &dia, const QString &hora)
{
    const std::optional<Batida> batida = dia.proximaBatida();
    if (!batida)
        return std::nullopt;
    m_epontos.edita();
    m_epontos.defineCampo(nomeDaBatida(*batida), hora);
    m_epontos.grava();
    return batida;
}

std::optional<Batida> RegistroPonto::registra(const FuncionarioPonto &funcionario,
                                              const QDateTime &momento)
{
    // Whatever the window did, a punch is only ever written for an identified employee:
    // a record without a code belongs to nobody and is lost to the payroll.
    if (funcionario.codigo.trimmed().isEmpty())
        throw Erro(QStringLiteral("Nenhum funcionário identificado; nada foi gravado. Digite o "
                                  "código novamente"));
    std::optional<Batida> batida;
    const bool cpfValido = Documentos::cpfValido(Documentos::soDigitos(funcionario.cic));
    m_ultimaSoNoDiario = false;
    m_ultimaEntrada.reset();
    bool soNoDiario = false;
    std::optional<EntradaDiario> entrada;
    if (m_funcaoDoServidor && dynamic_cast<const DialetoPostgres *>(&m_banco.dialeto())) {
        batida = registraNoServidor(funcionario, momento, cpfValido, soNoDiario, entrada);
        m_ultimaSoNoDiario = soNoDiario;
        m_ultimaEntrada = entrada;
        return batida;
    }
    m_banco.executaEscrita([&] {
        // Whether this is a legal register is read inside the transaction (a registration
        // made meanwhile counts), and only when it decides something: a punch without a
        // valid CPF, or one that found the day's slots filled. The usual punch, which holds
        // the installation's write lock, pays nothing for it.
        std::optional<bool> legal;
        const auto registroLegal = [&] {
            if (!legal)
                legal = RegistroLegal::ativo(m_banco);
            return *legal;
        };
        // A legal register names every punch's worker by CPF: without one the punch could
        // not go into the legal file, so it is not taken.
        if (!cpfValido && registroLegal())
            throw erroSemCpf(funcionario.codigo);
        batida = registraNaTransacao(funcionario, momento);
        // Every punch recorded is also journaled, in the same transaction; in a legal
        // register also one that found the day's slots filled, which may not be dropped.
        DiarioPonto diario(m_banco);
        const QString computador = ArquivoConfiguracao::nomeComputador();
        entrada.reset();
        if (batida)
            entrada = diario.acrescenta(momento, funcionario.codigo, funcionario.cic, computador,
                                        *batida);
        else if (registroLegal())
            entrada = diario.acrescentaSemHorario(momento, funcionario.codigo, funcionario.cic,
                                                  computador);
        soNoDiario = !batida && registroLegal();
    });
    m_ultimaSoNoDiario = soNoDiario;
    m_ultimaEntrada = entrada;
    return batida;
}

void RegistroPonto::garanteFuncaoNoServidor()
{
    // Once the database has shown the function with this program's text, it need not be
    // asked again; a folder made before the function, or one holding another text under this
    // version's name, gets it here, in a write transaction of its own.
    const QString conferido = BatidaServidor::nome();
    if (m_banco.conferido(conferido))
        return;
    bool instalada = false;
    m_banco.executaLeitura([&] { instalada = BatidaServidor::instalada(m_banco); });
    if (!instalada) {
        m_banco.executaEscrita([&] {
            // What the function reads and writes comes first: a folder made before the
            // journal, its record types or the indexes on the numbers' values gets them now.
            if (!CriacaoBanco::criaTabelaSeFaltar(m_banco, Esquema::diario())) {
                CriacaoBanco::criaIndiceSeFaltar(m_banco, Esquema::diario(),
                                                 QStringLiteral("DiarioPontoNsrValor"));
                CriacaoBanco::criaColunasSeFaltarem(m_banco, Esquema::diario());
            }
            CriacaoBanco::criaIndiceSeFaltar(m_banco, Esquema::epontos(),
                                             QStringLiteral("EPontosNumeroValor"));
            Sql::executaSemPreparar(m_banco.conexao(), BatidaServidor::sqlCria());
        });
    }
    m_banco.marcaConferido(conferido);
}

std::optional<Batida> RegistroPonto::registraNoServidor(const FuncionarioPonto &funcionario,
                                                        const QDateTime &momento, bool cpfValido,
                                                        bool &soNoDiario,
                                                        std::optional<EntradaDiario> &entrada)
{
    garanteFuncaoNoServidor();
    // Everything that depends on the station (its clock, its time zone, its name) goes as the
    // call's arguments; the server decides and writes as RegistroPonto does on SQLite.
    const QString cic = DiarioPonto::cpfDoDiario(funcionario.cic);
    const QString computador = ArquivoConfiguracao::nomeComputador().left(255);
    const QString momentoTexto = DiarioPonto::textoMomento(momento);
    const QDate hoje = momento.date();
    const QStringList argumentos{funcionario.codigo,
                                 cabe(funcionario.nome, "Nomefunc"),
                                 cabe(funcionario.codigoTabela, "CodigoTabela"),
                                 cpfValido ? QStringLiteral("true") : QStringLiteral("false"),
                                 cic,
                                 computador,
                                 hoje.toString(Qt::ISODate),
                                 momento.time().toString(QStringLiteral("hh:mm")),
                                 madrugada(momento.time()) ? QStringLiteral("true")
                                                           : QStringLiteral("false"),
                                 momentoTexto,
                                 LeiauteAfd::dataHora(momento)};
    // When the connection broke with the call sent and the server says it committed, the
    // journal tells what it did: the entry this transaction wrote, if any.
    const auto recupera = [&](qint64 idTransacao) -> std::optional<QStringList> {
        QSqlQuery q = Sql::executa(
            m_banco.conexao(),
            QStringLiteral("SELECT Batida, Nsr, HashAfd, Hash FROM DiarioPonto WHERE Data = ? AND "
                           "Codigofunc = ? AND Momento = ? AND xmin::text = ?"),
            {hoje, funcionario.codigo, momentoTexto,
             QString::number(idTransacao % (Q_INT64_C(1) << 32))});
        if (!q.next())
            return std::nullopt;
        const QString lida = q.value(0).toString();
        const QString nsr = QString::number(q.value(1).toString().toLongLong());
        return lida == DiarioPonto::kSemHorario
                   ? QStringList{QStringLiteral("so_diario"), QString(), nsr, q.value(2).toString(),
                                 q.value(3).toString()}
                   : QStringList{QStringLiteral("gravada"), lida, nsr, q.value(2).toString(),
                                 q.value(3).toString()};
    };
    const QStringList linha = m_banco.executaEscritaUnica(
        QStringLiteral("SELECT o_situacao, o_batida, o_valor, o_hash_afd, o_hash FROM %1(?, ?, ?, "
                       "?, ?, ?, ?::date, ?, ?, ?, ?)")
            .arg(BatidaServidor::nome()),
        argumentos, recupera);
    const QString situacao = linha.value(0);
    const qint64 valor = linha.value(2).toLongLong();
    if (situacao == QLatin1String("gravada") || situacao == QLatin1String("so_diario")) {
        // The entry as the server wrote it, from what the station sent and what it answered.
        EntradaDiario e;
        e.nsr = valor;
        e.momento = momento;
        e.codigo = funcionario.codigo;
        e.cic = cic;
        e.computador = computador;
        e.batida =
            situacao == QLatin1String("so_diario") ? DiarioPonto::kSemHorario : linha.value(1);
        e.hashAfd = linha.value(3);
        e.hash = linha.value(4);
        entrada = e;
    }
    if (situacao == QLatin1String("gravada")) {
        for (int i = 0; i < kBatidas; ++i) {
            if (nomeDaBatida(Batida(i)) == linha.value(1))
                return Batida(i);
        }
    } else if (situacao == QLatin1String("so_diario")) {
        soNoDiario = true;
        return std::nullopt;
    } else if (situacao == QLatin1String("cheia")) {
        return std::nullopt;
    } else if (situacao == QLatin1String("sem_cpf")) {
        throw erroSemCpf(funcionario.codigo);
    } else if (situacao == QLatin1String("numero_esgotado")) {
        throw erroFimDosNumeros(valor);
    } else if (situacao == QLatin1String("nsr_esgotado")) {
        throw DiarioPonto::erroFimDosNumeros(valor);
    } else if (situacao == QLatin1String("codigo_longo")) {
        // As the day query refuses a value wider than its column.
        throw Erro(QStringLiteral("O valor '%1' não cabe no campo Codigofunc (máximo de %2 "
                                  "caracteres)")
                       .arg(funcionario.codigo)
                       .arg(Esquema::epontos().campo(QStringLiteral("Codigofunc"))->tamanho));
    } else if (situacao == QLatin1String("alterado")) {
        throw Erro(QStringLiteral("O registro foi alterado por outra estação e não foi gravado"));
    }
    throw Erro(QStringLiteral("O servidor deu à batida a resposta desconhecida '%1 %2'")
                   .arg(situacao, linha.value(1)));
}

std::optional<Batida> RegistroPonto::registraNaTransacao(const FuncionarioPonto &funcionario,
                                                         const QDateTime &momento)
{
    const QDate hoje = momento.date();
    const QDate ontem = hoje.addDays(-1);
    const QString hora = momento.time().toString(QStringLiteral("hh:mm"));

    // The decision is made inside the write transaction, so that a second station punching
    // the same employee at the same instant sees this punch's record.
    const int encontrados = ContaDiasPonto(funcionario.codigo, hoje);
    if (!m_epontos.ativa())
        relancaFalhaDoDia();
    const std::optional<DiaPonto> registroHoje = diaDaConsulta(hoje);
    bool consultaEmHoje = true; // where ContaDiasPonto leaves the day query
    std::optional<DiaPonto> registroOntem;
    // Yesterday's slots matter only to an early-morning punch with no record for today.
    if (!registroHoje && encontrados > 0 && madrugada(momento.time())) {
        if (!AbreDiaPonto(funcionario.codigo, ontem))
            relancaFalhaDoDia();
        consultaEmHoje = false;
        registroOntem = diaDaConsulta(ontem);
    }

    std::optional<Batida> batida;
    switch (decidePonto(registroOntem, registroHoje, momento.time())) {
    case AcaoPonto::NovoRegistro:
        // The new record is appended through the day query on today; read again only when
        // the query moved to yesterday.
        if (!consultaEmHoje && !AbreDiaPonto(funcionario.codigo, hoje))
            relancaFalhaDoDia();
        acrescentaDia(funcionario, hoje, hora);
        batida = Batida::Entrada1;
        break;
    case AcaoPonto::PreencheHoje:
        batida = preencheProxima(*registroHoje, hora);
        break;
    case AcaoPonto::PreencheOntem:
        batida = preencheProxima(*registroOntem, hora);
        break;
    }
    return batida;
}

void RegistroPonto::fecha()
{
    m_epontos.fecha();
    m_epontos1.fecha();
}
