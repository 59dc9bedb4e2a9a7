#include "tools/ComandosDiario.h"

#include "common/Erro.h"
#include "common/Funcoes.h"
#include "common/SincroniaRelogio.h"
#include "comprovante/ComprovantesPonto.h"
#include "comprovante/EmissaoComprovante.h"
#include "data/Campo.h"
#include "data/DiarioPonto.h"
#include "data/DiasDePonto.h"
#include "data/RegistroLegal.h"
#include "data/SeloDiario.h"
#include "tools/ComandosCertificado.h"
#include "tools/ExportaAfd.h"
#include "tools/LinhaDeComando.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace ComandosDiario {
namespace {

QString campoCsv(const QString &texto)
{
    if (!texto.contains(QLatin1Char(',')) && !texto.contains(QLatin1Char('"')) &&
        !texto.contains(QLatin1Char('\n')) && !texto.contains(QLatin1Char('\r')))
        return texto;
    return QLatin1Char('"') + QString(texto).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The day records as text: dates as AAAA-MM-DD, the rest as the terminal shows them.
QList<QStringList> linhasComoTexto(const QList<QVariantList> &linhas)
{
    const QStringList &colunas = DiasDePonto::colunas();
    QList<QStringList> textos;
    for (const QVariantList &valores : linhas) {
        QStringList linha;
        for (int i = 0; i < colunas.size(); ++i) {
            const Campo campo(colunas.at(i), valores.at(i));
            linha << (colunas.at(i) == QLatin1String("Data")
                          ? campo.asDate().toString(QStringLiteral("yyyy-MM-dd"))
                          : campo.asString());
        }
        textos << linha;
    }
    return textos;
}

void escreveCsv(const QList<QStringList> &linhas, QTextStream &saida)
{
    saida << DiasDePonto::colunas().join(QLatin1Char(',')) << '\n';
    for (const QStringList &linha : linhas) {
        QStringList campos;
        for (const QString &c : linha)
            campos << campoCsv(c);
        saida << campos.join(QLatin1Char(',')) << '\n';
    }
}

// A table in columns as wide as their widest value, under a header and a line of dashes.
void escreveTabela(const QList<QStringList> &linhas, QTextStream &saida)
{
    const QStringList &colunas = DiasDePonto::colunas();
    QList<qsizetype> larguras;
    for (const QString &c : colunas)
        larguras << c.size();
    for (const QStringList &linha : linhas) {
        for (int i = 0; i < linha.size(); ++i)
            larguras[i] = std::max(larguras[i], linha.at(i).size());
    }
    auto imprime = [&](const QStringList &campos) {
        QStringList alinhados;
        for (int i = 0; i < campos.size(); ++i)
            alinhados << campos.at(i).leftJustified(larguras[i]);
        saida << TiraBrancosDireita(alinhados.join(QStringLiteral("  "))) << '\n';
    };
    imprime(colunas);
    QStringList tracos;
    for (qsizetype largura : std::as_const(larguras))
        tracos << QString(largura, QLatin1Char('-'));
    imprime(tracos);
    for (const QStringList &linha : linhas)
        imprime(linha);
    saida << linhas.size() << (linhas.size() == 1 ? " registro\n" : " registros\n");
}

// A date option the command cannot do without.
QDate exigeData(const Argumentos &a, const QString &opcao)
{
    a.exige(opcao);
    return leData(a, opcao);
}

void listaOmissoes(const ExportaAfd::Resultado &r, QTextStream &erros)
{
    for (const ExportaAfd::Omissao &o : r.omissoes)
        erros << "Sem CPF válido: registro " << o.nsr << ", funcionário " << o.codigo << ", "
              << o.momento.toString(QStringLiteral("dd/MM/yyyy hh:mm")) << " (" << o.motivo
              << ")\n";
}

} // namespace

int registros(const QStringList &args, QTextStream &saida, QTextStream &)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("PASTA")},
                                      {QStringLiteral("--de"), QStringLiteral("--ate")},
                                      {QStringLiteral("--csv")}, false);
    const QDate de = leData(a, QStringLiteral("--de"));
    const QDate ate = leData(a, QStringLiteral("--ate"));
    Pasta pasta(a.pasta());
    pasta.verifica(Esquema::epontos());
    const QList<QStringList> linhas = linhasComoTexto(DiasDePonto::lista(pasta.banco, de, ate));
    if (a.tem(QStringLiteral("--csv")))
        escreveCsv(linhas, saida);
    else
        escreveTabela(linhas, saida);
    return 0;
}

int verificar(const QStringList &args, QTextStream &saida, QTextStream &erros)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("PASTA")}, {}, {});
    Pasta pasta(a.pasta());
    const DiarioPonto::Verificacao v = DiarioPonto(pasta.banco).verifica();
    if (!v.integro()) {
        erros << "O diário de ponto não confere no registro " << v.quebra << ": " << v.motivo
              << '\n'
              << v.conferidos << " registro(s) anteriores conferem.\n";
        return 1;
    }
    saida << v.conferidos << " registro(s) do diário de ponto conferidos; nenhuma quebra.\n";
    // The chains hold; the seals show whether they were rewritten or cut back. What else
    // there is to say is said either way.
    const SeloDiario::Conferencia selos = SeloDiario(pasta.banco).confere();
    for (const QString &falha : selos.falhas)
        erros << falha << ".\n";
    for (const QString &aviso : selos.avisos)
        saida << aviso << '\n';
    if (selos.integra() && selos.selos + selos.lembrancas > 0)
        saida << selos.selos << " selo(s) e " << selos.lembrancas
              << " último(s) registro(s) lembrado(s) pelas estações conferem.\n";
    // A legal register keeps its time close to the legal time: say whether this computer's
    // clock follows a time source (the stations are told in their own window).
    if (RegistroLegal::ativo(pasta.banco)) {
        switch (SincroniaRelogio::estado()) {
        case SincroniaRelogio::Estado::Sincronizado:
            saida << "O relógio deste computador está sincronizado.\n";
            break;
        case SincroniaRelogio::Estado::NaoSincronizado:
            saida << "Atenção: o relógio deste computador não está sincronizado com uma fonte "
                     "de hora; o registro de ponto deve ficar a menos de 30 segundos da hora "
                     "legal.\n";
            break;
        case SincroniaRelogio::Estado::Desconhecido:
            saida << "Não foi possível saber se o relógio deste computador está sincronizado.\n";
            break;
        }
        // Receipts owed but not made yet (no usable certificate, a station stopped between
        // the punch and its receipt): `comprovante` makes them once the certificate allows.
        const qsizetype pendentes =
            ComprovantesPonto::pendentes(pasta.banco,
                                         EmissaoComprovante::inicioRegistro(pasta.banco))
                .size();
        if (pendentes > 0)
            saida << "Atenção: " << pendentes
                  << " comprovante(s) de marcação aguardando emissão.\n";
    }
    // A certificate that cannot sign is pointed out, but is no fault of the journal.
    ComandosCertificado::relataEstado(pasta.banco, RegistroLegal::ativo(pasta.banco), saida);
    return selos.integra() ? 0 : 1;
}

int exportarAfd(const QStringList &args, QTextStream &saida, QTextStream &erros)
{
    const Argumentos a = leArgumentos(
        args, {QStringLiteral("PASTA")},
        {QStringLiteral("--de"), QStringLiteral("--ate"), QStringLiteral("--saida")}, {});
    const QDate de = exigeData(a, QStringLiteral("--de"));
    const QDate ate = exigeData(a, QStringLiteral("--ate"));
    if (de > ate)
        throw ErroUso{QStringLiteral("--de é posterior a --ate")};
    Pasta pasta(a.pasta());
    const ExportaAfd::Resultado r =
        ExportaAfd::gera(pasta.banco, de, ate, QDateTime::currentDateTime());
    listaOmissoes(r, erros);
    if (r.conteudo.isEmpty()) {
        erros << "ponto-admin: " << r.omissoes.size()
              << " marcação(ões) sem CPF válido não podem constar do AFD; o arquivo não "
                 "foi gerado\n";
        return 1;
    }
    const QString destino =
        a.tem(QStringLiteral("--saida")) ? a.opcao(QStringLiteral("--saida")) : r.nomePadrao;
    // A signature left from an earlier file of that name would not match the new one.
    const QString p7s = destino + QStringLiteral(".p7s");
    if (QFile::exists(p7s) && !QFile::remove(p7s))
        throw Erro(QStringLiteral("Não foi possível apagar a assinatura antiga %1; o arquivo "
                                  "não foi gerado")
                       .arg(QDir::toNativeSeparators(p7s)));
    gravaArquivo(destino, r.conteudo);
    // Every export remembers the journal as it stood, outside the database. The file is
    // good without it.
    try {
        SeloDiario(pasta.banco).selaUltima(QStringLiteral("exportacao"));
    } catch (const Erro &e) {
        erros << "Atenção: o diário não foi selado: " << e.mensagem() << '\n';
    }
    saida << "AFD gravado em " << destino << " com " << r.marcacoes << " marcação(ões)";
    const qint64 outros = r.contagens.empresa + r.contagens.ajustesRelogio +
                          r.contagens.funcionarios + r.contagens.eventos;
    if (outros > 0)
        saida << " e " << outros << " outro(s) registro(s) (empresa, funcionários, eventos)";
    if (r.inicio != de || r.fim != ate)
        saida << "; o arquivo vai de " << r.inicio.toString(QStringLiteral("dd/MM/yyyy")) << " a "
              << r.fim.toString(QStringLiteral("dd/MM/yyyy"))
              << ", para que a numeração siga sem falhas desde o cadastro da empresa em vigor";
    saida << ".\n";
    // The file is kept unsigned when it cannot be signed, but the command fails, so that no
    // script takes it for a finished one.
    if (!ComandosCertificado::assinaArquivo(pasta.banco, destino, r.conteudo, saida, erros)) {
        erros << "ponto-admin: o AFD sem assinatura não vale como arquivo fiscal; depois de "
                 "corrigir, gere-o de novo.\n";
        return 1;
    }
    return 0;
}

} // namespace ComandosDiario
