#include "tools/PontoAdmin.h"

#include "common/CodePage1252.h"
#include "common/Erro.h"
#include "common/Funcoes.h"
#include "data/BancoDados.h"
#include "data/Campo.h"
#include "data/CriacaoBanco.h"
#include "data/ErroBanco.h"
#include "data/SenhaTabelas.h"
#include "data/Tabela.h"
#include "regras/Identificacao.h"
#include "tools/ComandosLegado.h"
#include "tools/FotosDemo.h"
#include "tools/LinhaDeComando.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

namespace PontoAdmin {
namespace {

const QString kUso =
    QStringLiteral("uso: ponto-admin criar PASTA [--postgresql CONEXAO] [--demo]\n"
                   "     ponto-admin funcionario PASTA --codigo CODIGO --nome NOME --senha SENHA "
                   "[--tabela COD] [--foto ARQUIVO]\n"
                   "     ponto-admin operador PASTA --usuario NOME --senha SENHA --grupo G "
                   "[--controle TEXTO]\n"
                   "     ponto-admin parametros PASTA [CAMPO=VALOR ...]\n"
                   "     ponto-admin registros PASTA [--de AAAA-MM-DD] [--ate AAAA-MM-DD] [--csv]\n"
                   "     ponto-admin migrar PASTA --postgresql CONEXAO");

QSqlQuery prepara(BancoDados &banco, const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q(banco.conexao());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw erroDeBanco(q.lastError());
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw erroDeBanco(q.lastError());
    return q;
}

bool existe(BancoDados &banco, const QString &sql, const QVariant &chave)
{
    QSqlQuery q = prepara(banco, sql, {chave});
    return q.next();
}

void exigeTamanho(const QString &rotulo, const QString &valor, int maximo)
{
    if (valor.size() > maximo)
        throw Erro(QStringLiteral("%1 tem %2 caracteres; o máximo é %3")
                       .arg(rotulo)
                       .arg(valor.size())
                       .arg(maximo));
}

// ---- funcionario -------------------------------------------------------------------------

struct Funcionario
{
    QString codigo;
    QString nome;
    QString senha;
    QString tabela;
    bool temTabela = false;
    QByteArray foto;
    bool temFoto = false;
};

QByteArray leFoto(const QString &arquivo)
{
    QFile f(arquivo);
    if (!QFileInfo(arquivo).isFile())
        throw Erro(QStringLiteral("O arquivo de foto não existe: %1").arg(arquivo));
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o arquivo de foto %1: %2")
                       .arg(arquivo, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (QImage::fromData(bytes).isNull())
        throw Erro(QStringLiteral("O arquivo %1 não é uma imagem legível").arg(arquivo));
    return bytes;
}

void gravaFuncionario(BancoDados &banco, const Funcionario &f)
{
    if (existe(banco, QStringLiteral("SELECT 1 FROM Funcionar WHERE Codigo = ?"), f.codigo)) {
        QStringList campos{QStringLiteral("Nome = ?"), QStringLiteral("Senha = ?")};
        QVariantList valores{f.nome, f.senha};
        if (f.temTabela) {
            campos << QStringLiteral("CodigoTabela = ?");
            valores << f.tabela;
        }
        if (f.temFoto) {
            campos << QStringLiteral("Foto = ?");
            valores << f.foto;
        }
        valores << f.codigo;
        prepara(banco,
                QStringLiteral("UPDATE Funcionar SET %1 WHERE Codigo = ?")
                    .arg(campos.join(QStringLiteral(", "))),
                valores);
    } else {
        prepara(banco,
                QStringLiteral("INSERT INTO Funcionar (Codigo, Nome, Senha, CodigoTabela, Foto) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {f.codigo, f.nome, f.senha, f.temTabela ? QVariant(f.tabela) : QVariant(),
                 f.temFoto ? QVariant(f.foto) : QVariant(QMetaType(QMetaType::QByteArray))});
    }
}

int comandoFuncionario(const QStringList &args, QTextStream &saida)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("PASTA")},
                                      {QStringLiteral("--codigo"), QStringLiteral("--nome"),
                                       QStringLiteral("--senha"), QStringLiteral("--tabela"),
                                       QStringLiteral("--foto")},
                                      {}, false);
    Funcionario f;
    f.codigo = a.exige(QStringLiteral("--codigo"));
    f.nome = a.exige(QStringLiteral("--nome"));
    f.senha = a.exige(QStringLiteral("--senha"));
    f.codigo = CodigoParaCadastro(f.codigo);
    exigeTamanho(QStringLiteral("O nome"), f.nome, 50);
    exigeTamanho(QStringLiteral("A senha"), f.senha, 6);
    if (a.tem(QStringLiteral("--tabela"))) {
        f.tabela = a.opcao(QStringLiteral("--tabela"));
        f.temTabela = true;
        exigeTamanho(QStringLiteral("O código da tabela"), f.tabela, 3);
    }
    if (a.tem(QStringLiteral("--foto"))) {
        f.foto = leFoto(a.opcao(QStringLiteral("--foto")));
        f.temFoto = true;
    }
    Pasta pasta(a.pasta());
    pasta.verifica(Esquema::funcionar());
    TransacaoEscrita t(pasta.banco);
    gravaFuncionario(pasta.banco, f);
    t.confirma();
    saida << "Funcionário " << f.codigo << " gravado.\n";
    return 0;
}

// ---- operador ----------------------------------------------------------------------------

struct Operador
{
    QString usuario;
    QString senha;
    QString grupo;
    QString controle;
};

// The login dialog forces the name and the password to upper case, so they are stored in
// the dialog's own upper case (Maiusculas: "ß" and "µ" stay as typed);
// the password is enciphered under the sum of the name's Windows-1252 codes.
void gravaOperador(BancoDados &banco, Operador o)
{
    o.usuario = Maiusculas(o.usuario);
    o.senha = Maiusculas(o.senha);
    if (o.usuario.isEmpty())
        throw Erro(QStringLiteral("O nome do usuário está vazio"));
    exigeTamanho(QStringLiteral("O nome do usuário"), o.usuario, 40);
    exigeTamanho(QStringLiteral("A senha"), o.senha, 7);
    exigeTamanho(QStringLiteral("O controle"), o.controle, 30);
    if (o.grupo.size() != 1)
        throw Erro(QStringLiteral("O grupo deve ser uma letra (G, M, I ou U)"));
    const QString cifra = Criptografa(o.senha, CodePage1252::sumOfCodes(o.usuario));
    if (existe(banco, QStringLiteral("SELECT 1 FROM Usuarios WHERE Usuario = ?"), o.usuario)) {
        prepara(banco,
                QStringLiteral(
                    "UPDATE Usuarios SET Senha = ?, Grupo = ?, Controle = ? WHERE Usuario = ?"),
                {cifra, o.grupo, o.controle, o.usuario});
    } else {
        prepara(banco,
                QStringLiteral(
                    "INSERT INTO Usuarios (Usuario, Senha, Grupo, Controle) VALUES (?, ?, ?, ?)"),
                {o.usuario, cifra, o.grupo, o.controle});
    }
}

int comandoOperador(const QStringList &args, QTextStream &saida)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("PASTA")},
                                      {QStringLiteral("--usuario"), QStringLiteral("--senha"),
                                       QStringLiteral("--grupo"), QStringLiteral("--controle")},
                                      {}, false);
    Operador o{a.exige(QStringLiteral("--usuario")), a.exige(QStringLiteral("--senha")),
               a.exige(QStringLiteral("--grupo")),
               a.tem(QStringLiteral("--controle")) ? a.opcao(QStringLiteral("--controle"))
                                                   : QStringLiteral("Ativo")};
    Pasta pasta(a.pasta());
    pasta.verifica(Esquema::usuarios());
    TransacaoEscrita t(pasta.banco);
    gravaOperador(pasta.banco, o);
    t.confirma();
    saida << "Operador " << o.usuario.toUpper() << " gravado.\n";
    return 0;
}

// ---- parametros --------------------------------------------------------------------------

QVariant valorDeParametro(const DefCampo &campo, const QString &texto)
{
    if (texto.isEmpty())
        return QVariant();
    switch (campo.tipo) {
    case TipoCampo::Alfa:
        exigeTamanho(QStringLiteral("O valor de %1").arg(campo.nome), texto, campo.tamanho);
        return texto;
    case TipoCampo::Hora: {
        static const QRegularExpression hora(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
        const QTime t = QTime::fromString(texto, QStringLiteral("hh:mm:ss"));
        if (!hora.match(texto).hasMatch() || !t.isValid())
            throw Erro(QStringLiteral("%1 deve ser uma hora no formato hh:mm:ss: '%2'")
                           .arg(campo.nome, texto));
        return t;
    }
    case TipoCampo::Numero:
    case TipoCampo::Moeda: {
        bool ok = false;
        const double numero = texto.toDouble(&ok);
        if (!ok || !std::isfinite(numero))
            throw Erro(QStringLiteral("%1 deve ser um número: '%2'").arg(campo.nome, texto));
        return numero;
    }
    default:
        break;
    }
    throw Erro(QStringLiteral("O campo %1 não pode ser alterado por aqui").arg(campo.nome));
}

int comandoParametros(const QStringList &args, QTextStream &saida)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("PASTA")}, {}, {}, true);
    const DefTabela &def = Esquema::parametro();
    QList<QPair<const DefCampo *, QVariant>> novos;
    for (const QString &par : a.livres.mid(1)) {
        const qsizetype igual = par.indexOf(QLatin1Char('='));
        if (igual <= 0)
            throw ErroUso{QStringLiteral("esperado CAMPO=VALOR: %1").arg(par)};
        const DefCampo *campo = def.campo(par.left(igual));
        if (!campo || campo->nome == def.chave)
            throw Erro(
                QStringLiteral("A tabela Parametro não tem o campo %1").arg(par.left(igual)));
        novos.append({campo, valorDeParametro(*campo, par.mid(igual + 1))});
    }

    Pasta pasta(a.pasta());
    pasta.verifica(def);
    BancoDados &banco = pasta.banco;
    const Dialeto &dialeto = banco.dialeto();
    if (novos.isEmpty()) {
        QSqlQuery q = prepara(
            banco, QStringLiteral("SELECT * FROM Parametro ORDER BY %1 LIMIT 1").arg(def.chave));
        if (!q.next()) {
            saida << "A tabela Parametro não tem nenhuma linha.\n";
            return 0;
        }
        const QSqlRecord linha = q.record();
        for (const DefCampo &campo : def.campos) {
            if (campo.nome != def.chave)
                saida << campo.nome << " = "
                      << Campo(campo.nome, linha.value(campo.nome)).asString() << '\n';
        }
        return 0;
    }

    TransacaoEscrita t(banco);
    QSqlQuery primeira = prepara(
        banco, QStringLiteral("SELECT %1 FROM Parametro ORDER BY %1 LIMIT 1").arg(def.chave));
    const QVariant chave = primeira.next() ? primeira.value(0) : QVariant();
    primeira.finish();
    QStringList campos;
    QVariantList valores;
    for (const auto &[campo, valor] : novos) {
        campos << campo->nome;
        valores << dialeto.paraBanco(valor, campo->tipo);
    }
    if (chave.isValid()) {
        QStringList atribuicoes;
        for (const QString &c : campos)
            atribuicoes << c + QStringLiteral(" = ?");
        valores << chave;
        prepara(banco,
                QStringLiteral("UPDATE Parametro SET %1 WHERE %2 = ?")
                    .arg(atribuicoes.join(QStringLiteral(", ")), def.chave),
                valores);
    } else {
        prepara(
            banco,
            QStringLiteral("INSERT INTO Parametro (%1) VALUES (%2)")
                .arg(campos.join(QStringLiteral(", ")),
                     QStringList(campos.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            valores);
    }
    t.confirma();
    saida << "Parâmetros gravados.\n";
    return 0;
}

// ---- registros ---------------------------------------------------------------------------

QString campoCsv(const QString &texto)
{
    if (!texto.contains(QLatin1Char(',')) && !texto.contains(QLatin1Char('"')) &&
        !texto.contains(QLatin1Char('\n')) && !texto.contains(QLatin1Char('\r')))
        return texto;
    return QLatin1Char('"') + QString(texto).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

int comandoRegistros(const QStringList &args, QTextStream &saida)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("PASTA")},
                                      {QStringLiteral("--de"), QStringLiteral("--ate")},
                                      {QStringLiteral("--csv")}, false);
    const QDate de = leData(a, QStringLiteral("--de"));
    const QDate ate = leData(a, QStringLiteral("--ate"));
    Pasta pasta(a.pasta());
    const DefTabela &def = Esquema::epontos();
    pasta.verifica(def);

    QStringList condicoes;
    QVariantList valores;
    if (de.isValid()) {
        condicoes << QStringLiteral("Data >= ?");
        valores << pasta.banco.dialeto().paraBanco(de, TipoCampo::Data);
    }
    if (ate.isValid()) {
        condicoes << QStringLiteral("Data <= ?");
        valores << pasta.banco.dialeto().paraBanco(ate, TipoCampo::Data);
    }
    const QStringList colunas{QStringLiteral("Numero"),     QStringLiteral("Data"),
                              QStringLiteral("Codigofunc"), QStringLiteral("Nomefunc"),
                              QStringLiteral("Entrada1"),   QStringLiteral("Saida1"),
                              QStringLiteral("Entrada2"),   QStringLiteral("Saida2"),
                              QStringLiteral("Entrada3"),   QStringLiteral("Saida3")};
    QSqlQuery q =
        prepara(pasta.banco,
                QStringLiteral("SELECT %1 FROM EPontos%2 ORDER BY Data, Codigofunc, Numero")
                    .arg(colunas.join(QStringLiteral(", ")),
                         condicoes.isEmpty()
                             ? QString()
                             : QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "))),
                valores);
    QList<QStringList> linhas;
    while (q.next()) {
        QStringList linha;
        for (int i = 0; i < colunas.size(); ++i) {
            const Campo campo(colunas.at(i), q.value(i));
            linha << (colunas.at(i) == QLatin1String("Data")
                          ? campo.asDate().toString(QStringLiteral("yyyy-MM-dd"))
                          : campo.asString());
        }
        linhas << linha;
    }

    if (a.tem(QStringLiteral("--csv"))) {
        saida << colunas.join(QLatin1Char(',')) << '\n';
        for (const QStringList &linha : std::as_const(linhas)) {
            QStringList campos;
            for (const QString &c : linha)
                campos << campoCsv(c);
            saida << campos.join(QLatin1Char(',')) << '\n';
        }
        return 0;
    }
    QList<qsizetype> larguras;
    for (const QString &c : colunas)
        larguras << c.size();
    for (const QStringList &linha : std::as_const(linhas)) {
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
    for (const QStringList &linha : std::as_const(linhas))
        imprime(linha);
    saida << linhas.size() << (linhas.size() == 1 ? " registro\n" : " registros\n");
    return 0;
}

// ---- criar -------------------------------------------------------------------------------

void preencheDemo(BancoDados &banco)
{
    const Dialeto &d = banco.dialeto();
    prepara(
        banco,
        QStringLiteral("INSERT INTO Parametro (UsaVerificacao, UsarCodigoBarras, "
                       "LimiteVodido1, LimiteVodido2, LimiteVodido3, LimiteVodido4, "
                       "LimiteVodidoAntes, LimiteVodidoDepois) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("N"), QStringLiteral("N"), d.paraBanco(QTime(8, 0), TipoCampo::Hora),
         d.paraBanco(QTime(12, 0), TipoCampo::Hora), d.paraBanco(QTime(13, 0), TipoCampo::Hora),
         d.paraBanco(QTime(18, 0), TipoCampo::Hora), 15.0, 10.0});

    struct Pessoa
    {
        const char *codigo;
        const char *nome;
        const char *senha;
        const char *iniciais;
        QColor cor;
    };
    const Pessoa pessoas[] = {
        {"000001", "ANA PAULA SOUZA", "1111", "AS", QColor(70, 130, 180)},
        {"000002", "BRUNO COSTA LIMA", "2222", "BL", QColor(60, 150, 90)},
        {"000003", "CARLA MENDES ROCHA", "3333", "CR", QColor(170, 90, 140)},
        {"000004", "DIEGO FERREIRA ALVES", "4444", "DA", QColor(200, 130, 50)},
    };
    for (const Pessoa &p : pessoas) {
        gravaFuncionario(banco, {QString::fromLatin1(p.codigo), QString::fromLatin1(p.nome),
                                 QString::fromLatin1(p.senha), QStringLiteral("001"), true,
                                 desenhaFotoDemo(QString::fromLatin1(p.iniciais), p.cor), true});
    }
    gravaOperador(banco, {QStringLiteral("GERENTE"), QStringLiteral("1234"), QStringLiteral("G"),
                          QStringLiteral("Ativo")});
    gravaOperador(banco, {QStringLiteral("MONITOR"), QStringLiteral("5678"), QStringLiteral("M"),
                          QStringLiteral("Ativo")});
}

int comandoCriar(const QStringList &args, QTextStream &saida)
{
    const Argumentos a =
        leArgumentos(args, {QStringLiteral("PASTA")}, {QStringLiteral("--postgresql")},
                     {QStringLiteral("--demo")}, false);
    const bool demo = a.tem(QStringLiteral("--demo"));
    const auto preenche = demo ? preencheDemo : std::function<void(BancoDados &)>();
    const QString sufixo = demo ? QStringLiteral(" com os dados de demonstração") : QString();
    if (a.tem(QStringLiteral("--postgresql"))) {
        const ConexaoServidor conexao =
            ConexaoServidor::deTexto(a.opcao(QStringLiteral("--postgresql")));
        CriacaoBanco::criaPastaServidor(a.pasta(), conexao, preenche);
        saida << "Tabelas criadas no " << conexao.descricao() << sufixo << "; a pasta " << a.pasta()
              << " aponta para o servidor (" << ConexaoServidor::kArquivo << ").\n";
        return 0;
    }
    CriacaoBanco::criaPastaSqlite(a.pasta(), preenche);
    saida << "Banco de dados criado em " << a.pasta() << sufixo << ".\n";
    return 0;
}

// ---- migrar -------------------------------------------------------------------------------

int comandoMigrar(const QStringList &args, QTextStream &saida)
{
    const Argumentos a =
        leArgumentos(args, {QStringLiteral("PASTA")}, {QStringLiteral("--postgresql")}, {}, false);
    const ConexaoServidor conexao =
        ConexaoServidor::deTexto(a.exige(QStringLiteral("--postgresql")));
    const auto copiadas = CriacaoBanco::migraPastaParaServidor(a.pasta(), conexao);
    for (const auto &[tabela, linhas] : copiadas)
        saida << tabela << ": " << linhas
              << (linhas == 1 ? " registro copiado\n" : " registros copiados\n");
    saida << "A pasta " << a.pasta() << " agora aponta para o " << conexao.descricao() << ".\n";
    const QString antigo = QDir(a.pasta()).filePath(BancoDados::kArquivoSqlite);
    if (QFileInfo::exists(antigo))
        saida << "Atenção: o arquivo " << antigo << " não pôde ser renomeado; as estações já "
              << "usam o servidor, mas remova-o ou renomeie-o à mão.\n";
    else
        saida << "O banco anterior ficou em " << antigo << CriacaoBanco::kSufixoMigrado << ".\n";
    return 0;
}

} // namespace

int executa(const QStringList &argumentos, QTextStream &saida, QTextStream &erros)
{
    try {
        if (argumentos.isEmpty())
            throw ErroUso{QStringLiteral("falta o comando")};
        const QString comando = argumentos.first();
        const QStringList resto = argumentos.mid(1);
        if (comando == QLatin1String("criar"))
            return comandoCriar(resto, saida);
        if (comando == QLatin1String("funcionario"))
            return comandoFuncionario(resto, saida);
        if (comando == QLatin1String("operador"))
            return comandoOperador(resto, saida);
        if (comando == QLatin1String("parametros"))
            return comandoParametros(resto, saida);
        if (comando == QLatin1String("registros"))
            return comandoRegistros(resto, saida);
        if (comando == QLatin1String("migrar"))
            return comandoMigrar(resto, saida);
        if (ComandosLegado::atende(comando))
            return ComandosLegado::executa(comando, resto, saida, erros);
        throw ErroUso{QStringLiteral("comando desconhecido: %1").arg(comando)};
    } catch (const ErroUso &e) {
        erros << "ponto-admin: " << e.mensagem << '\n'
              << kUso << '\n'
              << ComandosLegado::kUso << '\n';
        return 2;
    } catch (const Erro &e) {
        erros << "ponto-admin: " << e.mensagem() << '\n';
        return 1;
    }
}

} // namespace PontoAdmin
