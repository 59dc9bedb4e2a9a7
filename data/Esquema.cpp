#include "data/Esquema.h"

namespace {

DefCampo alfa(const char *nome, int tamanho)
{
    return {QString::fromLatin1(nome), TipoCampo::Alfa, tamanho};
}
DefCampo de(const char *nome, TipoCampo tipo)
{
    return {QString::fromLatin1(nome), tipo, 0};
}

DefTabela criaFuncionar()
{
    const auto N = TipoCampo::Numero;
    DefTabela t;
    t.nome = QStringLiteral("Funcionar");
    t.campos = {alfa("Codigo", 6),
                alfa("Nome", 50),
                alfa("Identidade", 15),
                alfa("Cic", 11),
                alfa("Endereco", 60),
                alfa("Bairro", 40),
                alfa("Cidade", 40),
                alfa("Estado", 2),
                alfa("Cep", 8),
                alfa("Telefone", 20),
                alfa("Email", 100),
                alfa("Ctps", 15),
                alfa("Pis", 15),
                alfa("Cbo", 5),
                alfa("Funcao", 30),
                de("Admissao", TipoCampo::Data),
                de("Demissao", TipoCampo::Data),
                de("Salario", TipoCampo::Moeda),
                alfa("Horarioe1", 8),
                alfa("Horarioe2", 8),
                alfa("Horarios1", 8),
                alfa("Horarios2", 8),
                de("Carga", N),
                de("Inss", N),
                de("Fgts", N),
                de("Dependentes", N),
                de("Foto", TipoCampo::Grafico),
                de("Saldohs", N),
                alfa("Grupo", 6),
                alfa("Usuario", 30),
                de("Controle", TipoCampo::AutoIncremento),
                de("Controle2", N),
                alfa("Senha", 6),
                alfa("CodigoTabela", 3)};
    t.chave = QStringLiteral("Controle");
    t.campoIndice = QStringLiteral("Codigo");
    t.indices = {{QStringLiteral("FuncionarCodigo"), {QStringLiteral("Codigo")}, true}};
    return t;
}

DefTabela criaParametro()
{
    const auto N = TipoCampo::Numero;
    const auto H = TipoCampo::Hora;
    DefTabela t;
    t.nome = QStringLiteral("Parametro");
    t.campos = {alfa("Adicionali", 8),
                alfa("Adicionalf", 8),
                de("Primextra", N),
                de("Horasprimex", N),
                de("Primextra1", N),
                de("Horasprimex1", N),
                de("Extraadic", N),
                de("Horasextra", N),
                de("Extraadic1", N),
                de("Horasextra1", N),
                de("Horasdom", N),
                de("HorasFeriado", N),
                alfa("Limiteantes", 8),
                alfa("Limitedepois", 8),
                alfa("TipoFechamento", 1),
                alfa("DiaFechamento", 2),
                alfa("UsaVerificacao", 1),
                de("LimiteVodido1", H),
                de("LimiteVodido2", H),
                de("LimiteVodido3", H),
                de("LimiteVodido4", H),
                de("LimiteVodidoAntes", N),
                de("LimiteVodidoDepois", N),
                alfa("UsarCodigoBarras", 1),
                de("Registro", TipoCampo::AutoIncremento)};
    t.chave = QStringLiteral("Registro");
    return t;
}

DefTabela criaUsuarios()
{
    DefTabela t;
    t.nome = QStringLiteral("Usuarios");
    t.campos = {alfa("Usuario", 40), alfa("Senha", 14), alfa("Grupo", 1), alfa("Controle", 30),
                de("Registro", TipoCampo::AutoIncremento)};
    t.chave = QStringLiteral("Registro");
    t.campoIndice = QStringLiteral("Usuario");
    t.indices = {{QStringLiteral("UsuariosUsuario"), {QStringLiteral("Usuario")}, true}};
    return t;
}

DefTabela criaEPontos()
{
    const auto N = TipoCampo::Numero;
    DefTabela t;
    t.nome = QStringLiteral("EPontos");
    // Numero is a ten-digit text, so that text order and number order agree; Registro is the
    // surrogate row key that edits use. Another program may write a number without its
    // leading zeros ('99'), which text order puts above '0000000100': the greatest number is
    // read from an index on the numeric value instead, one look-up however large the table.
    t.campos = {alfa("Numero", 10),       de("Data", TipoCampo::Data),
                alfa("Codigofunc", 6),    alfa("Nomefunc", 50),
                alfa("CodigoTabela", 3),  alfa("Entrada1", 5),
                alfa("Saida1", 5),        alfa("Entrada2", 5),
                alfa("Saida2", 5),        alfa("Entrada3", 5),
                alfa("Saida3", 5),        alfa("Tipoentrada", 1),
                de("Horasnormais", N),    de("Total50", N),
                de("Total100", N),        de("Totaladicional", N),
                de("TotalHoras", N),      de("SaldoIndenizado", N),
                de("SaldoCompensado", N), de("Registro", TipoCampo::AutoIncremento)};
    t.chave = QStringLiteral("Registro");
    t.indices = {{QStringLiteral("EPontosFuncData"),
                  {QStringLiteral("Codigofunc"), QStringLiteral("Data")},
                  false},
                 {QStringLiteral("EPontosNumero"), {QStringLiteral("Numero")}, true},
                 {QStringLiteral("EPontosNumeroValor"),
                  {Esquema::valorNumerico(QStringLiteral("Numero"))},
                  false}};
    return t;
}

DefTabela criaDiario()
{
    DefTabela t;
    t.nome = QStringLiteral("DiarioPonto");
    // Nsr is a nine-digit text, so that text order and number order agree, and the greatest
    // number is read from an index on its numeric value, as in EPontos.
    // Momento keeps the punch's local time with seconds and its UTC offset
    // ("2026-12-12T08:03:27-03:00"); Data is its date, for period queries.
    // Tipo is the legal file's record type ('2' employer, '4' clock, '5' employee, '6' event,
    // '7' punch; rows from before the column count as punches), Dados a record's fields after
    // its number and type as the file writes them (without the CRC; empty for a punch), and
    // Responsavel the CPF of the person who made the change (empty when nobody did).
    t.campos = {alfa("Nsr", 9),
                alfa("Momento", 25),
                de("Data", TipoCampo::Data),
                alfa("Codigofunc", 6),
                alfa("Cic", 11),
                alfa("Computador", 255),
                alfa("Batida", 8),
                alfa("HashAfd", 64),
                alfa("Hash", 64),
                de("Registro", TipoCampo::AutoIncremento),
                alfa("Tipo", 1),
                alfa("Dados", 317),
                alfa("Responsavel", 11)};
    t.chave = QStringLiteral("Registro");
    t.indices = {{QStringLiteral("DiarioPontoNsr"), {QStringLiteral("Nsr")}, true},
                 {QStringLiteral("DiarioPontoData"), {QStringLiteral("Data")}, false},
                 {QStringLiteral("DiarioPontoNsrValor"),
                  {Esquema::valorNumerico(QStringLiteral("Nsr"))},
                  false}};
    return t;
}

DefTabela criaSelos()
{
    DefTabela t;
    t.nome = QStringLiteral("SeloDiario");
    // One seal per sealed entry: its number and Hash as the journal held them when sealed,
    // the keyed seal over both, and who sealed it when.
    t.campos = {alfa("Nsr", 9),      alfa("Hash", 64),
                alfa("Selo", 64),    alfa("Computador", 255),
                alfa("Momento", 25), de("Registro", TipoCampo::AutoIncremento)};
    t.chave = QStringLiteral("Registro");
    t.indices = {{QStringLiteral("SeloDiarioNsr"), {QStringLiteral("Nsr")}, true}};
    return t;
}

DefTabela criaEmpresa()
{
    DefTabela t;
    t.nome = QStringLiteral("Empresa");
    t.campos = {alfa("TipoDocumento", 1),
                alfa("Documento", 14),
                alfa("Cno", 14),
                alfa("RazaoSocial", 150),
                alfa("RegistroInpi", 17),
                alfa("TipoDocumentoDesenvolvedor", 1),
                alfa("DocumentoDesenvolvedor", 14),
                de("Registro", TipoCampo::AutoIncremento),
                alfa("Local", 100)};
    t.chave = QStringLiteral("Registro");
    return t;
}

// The installation's signing certificate: one row. The PKCS#12 file as it was given, its
// password enciphered with the installation key (which lives in the data folder, outside the
// database), and the holder and validity in clear, so that a station without the key can still
// say whose certificate it is and until when.
DefTabela criaCertificado()
{
    DefTabela t;
    t.nome = QStringLiteral("Certificado");
    t.campos = {de("Arquivo", TipoCampo::Grafico),
                de("SenhaCifrada", TipoCampo::Grafico),
                alfa("Titular", 255),
                alfa("ValidoDe", 25),
                alfa("ValidoAte", 25),
                alfa("Gravado", 25),
                de("Registro", TipoCampo::AutoIncremento)};
    t.chave = QStringLiteral("Registro");
    return t;
}

DefTabela criaComprovante()
{
    DefTabela t;
    t.nome = QStringLiteral("ComprovantePonto");
    // One signed receipt per journal entry, found by the entry's number (the unique index on
    // Nsr); Momento is the punch's moment as the journal writes it, so a period is a range of
    // its text.
    t.campos = {alfa("Nsr", 9), alfa("Codigofunc", 6), alfa("Momento", 25),
                de("Pdf", TipoCampo::Grafico), de("Registro", TipoCampo::AutoIncremento)};
    t.chave = QStringLiteral("Registro");
    t.indices = {{QStringLiteral("ComprovantePontoNsr"), {QStringLiteral("Nsr")}, true},
                 {QStringLiteral("ComprovantePontoFunc"),
                  {QStringLiteral("Codigofunc"), QStringLiteral("Momento")},
                  false}};
    return t;
}

} // namespace

QString DefCampo::descricaoTipo() const
{
    switch (tipo) {
    case TipoCampo::Alfa:
        return QStringLiteral("alfa %1").arg(tamanho);
    case TipoCampo::Numero:
        return QStringLiteral("número");
    case TipoCampo::Moeda:
        return QStringLiteral("moeda");
    case TipoCampo::Data:
        return QStringLiteral("data");
    case TipoCampo::Hora:
        return QStringLiteral("hora");
    case TipoCampo::AutoIncremento:
        return QStringLiteral("autoincremento");
    case TipoCampo::Grafico:
        return QStringLiteral("gráfico");
    }
    return {};
}

const DefCampo *DefTabela::campo(const QString &nomeCampo) const
{
    for (const DefCampo &c : campos) {
        if (c.nome.compare(nomeCampo, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

namespace Esquema {

QString valorNumerico(const QString &coluna)
{
    // length, ltrim and CAST mean the same on SQLite and PostgreSQL, and all three are
    // deterministic, so both can index the expression. Eighteen digits always fit a BIGINT.
    return QStringLiteral("(CASE WHEN length(%1) BETWEEN 1 AND 18 AND ltrim(%1, '0123456789') "
                          "= '' THEN CAST(%1 AS BIGINT) END)")
        .arg(coluna);
}

const DefTabela &funcionar()
{
    static const DefTabela t = criaFuncionar();
    return t;
}
const DefTabela &parametro()
{
    static const DefTabela t = criaParametro();
    return t;
}
const DefTabela &usuarios()
{
    static const DefTabela t = criaUsuarios();
    return t;
}
const DefTabela &epontos()
{
    static const DefTabela t = criaEPontos();
    return t;
}

const QList<const DefTabela *> &tabelas()
{
    static const QList<const DefTabela *> todas = {&funcionar(), &parametro(), &usuarios(),
                                                   &epontos()};
    return todas;
}

const DefTabela &diario()
{
    static const DefTabela t = criaDiario();
    return t;
}
const DefTabela &empresa()
{
    static const DefTabela t = criaEmpresa();
    return t;
}

const DefTabela &certificado()
{
    static const DefTabela t = criaCertificado();
    return t;
}

const DefTabela &comprovante()
{
    static const DefTabela t = criaComprovante();
    return t;
}

const DefTabela &selos()
{
    static const DefTabela t = criaSelos();
    return t;
}

const QList<const DefTabela *> &adicionais()
{
    static const QList<const DefTabela *> todas = {&diario(), &empresa(), &selos(), &certificado(),
                                                   &comprovante()};
    return todas;
}

const DefTabela *porNome(const QString &nomeTabela)
{
    QString nome = nomeTabela;
    if (nome.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        nome.chop(3);
    for (const DefTabela *t : tabelas()) {
        if (t->nome.compare(nome, Qt::CaseInsensitive) == 0)
            return t;
    }
    return nullptr;
}

} // namespace Esquema
