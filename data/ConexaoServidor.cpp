#include "data/ConexaoServidor.h"

#include "common/ArquivoConfiguracao.h"
#include "common/Erro.h"
#include "common/Funcoes.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QUrl>
#include <QUrlQuery>

namespace {

// One "keyword=value" of libpq's keyword form: a value is a run of characters up to a blank,
// or a single-quoted text; a backslash takes the next character as it is.
QList<QPair<QString, QString>> lePalavrasChave(const QString &texto)
{
    QList<QPair<QString, QString>> pares;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    auto pulaBrancos = [&] {
        while (i < n && texto.at(i).isSpace())
            ++i;
    };
    for (;;) {
        pulaBrancos();
        if (i >= n)
            break;
        const qsizetype inicio = i;
        while (i < n && texto.at(i) != u'=' && !texto.at(i).isSpace())
            ++i;
        const QString chave = texto.mid(inicio, i - inicio);
        pulaBrancos();
        if (chave.isEmpty() || i >= n || texto.at(i) != u'=')
            throw Erro(QStringLiteral("Texto de conexão inválido: falta \"=\" depois de \"%1\"")
                           .arg(chave));
        ++i;
        pulaBrancos();
        QString valor;
        if (i < n && texto.at(i) == u'\'') {
            ++i;
            bool fechou = false;
            while (i < n) {
                const QChar c = texto.at(i++);
                if (c == u'\\' && i < n) {
                    valor += texto.at(i++);
                } else if (c == u'\'') {
                    fechou = true;
                    break;
                } else {
                    valor += c;
                }
            }
            if (!fechou)
                throw Erro(QStringLiteral("Texto de conexão inválido: aspas sem fim no valor de %1")
                               .arg(chave));
        } else {
            while (i < n && !texto.at(i).isSpace()) {
                const QChar c = texto.at(i++);
                if (c == u'\\' && i < n)
                    valor += texto.at(i++);
                else
                    valor += c;
            }
        }
        pares.append({chave, valor});
    }
    return pares;
}

QList<QPair<QString, QString>> leUri(const QString &texto)
{
    const qsizetype esquema = texto.indexOf(QStringLiteral("://"));
    QString resto = texto.mid(esquema + 3);
    QList<QPair<QString, QString>> pares;
    auto decodifica = [](const QString &parte) {
        return QUrl::fromPercentEncoding(parte.toUtf8());
    };

    QString consulta;
    if (const qsizetype interrogacao = resto.indexOf(u'?'); interrogacao >= 0) {
        consulta = resto.mid(interrogacao + 1);
        resto.truncate(interrogacao);
    }
    QString banco;
    if (const qsizetype barra = resto.indexOf(u'/'); barra >= 0) {
        banco = resto.mid(barra + 1);
        resto.truncate(barra);
    }
    if (const qsizetype arroba = resto.lastIndexOf(u'@'); arroba >= 0) {
        const QString credenciais = resto.left(arroba);
        resto = resto.mid(arroba + 1);
        const qsizetype doisPontos = credenciais.indexOf(u':');
        pares.append({QStringLiteral("user"), decodifica(credenciais.left(doisPontos))});
        if (doisPontos >= 0)
            pares.append({QStringLiteral("password"), decodifica(credenciais.mid(doisPontos + 1))});
    }
    if (!resto.isEmpty()) {
        QString servidor = resto;
        QString porta;
        if (servidor.startsWith(u'[')) { // an IPv6 address
            const qsizetype fecha = servidor.indexOf(u']');
            porta = fecha >= 0 && servidor.mid(fecha + 1).startsWith(u':') ? servidor.mid(fecha + 2)
                                                                           : QString();
            servidor = servidor.mid(1, fecha - 1);
        } else if (const qsizetype doisPontos = servidor.lastIndexOf(u':'); doisPontos >= 0) {
            porta = servidor.mid(doisPontos + 1);
            servidor.truncate(doisPontos);
        }
        if (!servidor.isEmpty())
            pares.append({QStringLiteral("host"), decodifica(servidor)});
        if (!porta.isEmpty())
            pares.append({QStringLiteral("port"), porta});
    }
    if (!banco.isEmpty())
        pares.append({QStringLiteral("dbname"), decodifica(banco)});
    const QUrlQuery itens(consulta);
    for (const auto &[chave, valor] : itens.queryItems(QUrl::FullyDecoded))
        pares.append({chave, valor});
    return pares;
}

int lePorta(const QString &texto, const QString &origem)
{
    bool ok = false;
    const int porta = texto.trimmed().toInt(&ok);
    if (!ok || porta <= 0 || porta > 65535)
        throw Erro(QStringLiteral("Porta inválida em %1: '%2'").arg(origem, texto));
    return porta;
}

// A value as libpq reads it back: quoted when it is empty or holds a blank, a quote or a
// backslash.
QString citaLibpq(const QString &valor)
{
    if (!valor.isEmpty() && !valor.contains(u' ') && !valor.contains(u'\'') &&
        !valor.contains(u'\\') && !valor.contains(u'\t'))
        return valor;
    QString citado = valor;
    citado.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    citado.replace(QStringLiteral("'"), QStringLiteral("\\'"));
    return u'\'' + citado + u'\'';
}

bool temQuebra(const QString &texto)
{
    return texto.contains(u'\n') || texto.contains(u'\r');
}

} // namespace

ConexaoServidor ConexaoServidor::deTexto(const QString &texto)
{
    const QString aparado = texto.trimmed();
    const bool uri = aparado.startsWith(QStringLiteral("postgresql://")) ||
                     aparado.startsWith(QStringLiteral("postgres://"));
    ConexaoServidor c;
    for (const auto &[chave, valor] : uri ? leUri(aparado) : lePalavrasChave(aparado)) {
        if (chave == QLatin1String("host"))
            c.servidor = valor;
        else if (chave == QLatin1String("port"))
            c.porta = lePorta(valor, QStringLiteral("texto de conexão"));
        else if (chave == QLatin1String("dbname"))
            c.banco = valor;
        else if (chave == QLatin1String("user"))
            c.usuario = valor;
        else if (chave == QLatin1String("password"))
            c.senha = valor;
        else
            c.opcoes.append({chave, valor});
    }
    if (c.banco.isEmpty())
        throw Erro(QStringLiteral("O texto de conexão não informa o banco de dados (dbname)"));
    return c;
}

ConexaoServidor ConexaoServidor::leArquivo(const QString &caminho)
{
    const ArquivoConfiguracao arquivo(caminho);
    const QString nativo = QDir::toNativeSeparators(caminho);
    auto le = [&](const char *chave) {
        return arquivo.leTexto(kSecao, QString::fromLatin1(chave), QString()).trimmed();
    };
    ConexaoServidor c;
    c.servidor = le("Servidor");
    if (const QString porta = le("Porta"); !porta.isEmpty())
        c.porta = lePorta(porta, nativo);
    c.banco = le("Banco");
    c.usuario = le("Usuario");
    if (const QString cifra = le("Senha"); !cifra.isEmpty()) {
        try {
            c.senha = Decriptografa(cifra, kChaveSenha);
        } catch (const Erro &e) {
            throw Erro(QStringLiteral("A senha do arquivo de conexão %1 não pôde ser lida: %2")
                           .arg(nativo, e.mensagem()));
        }
    }
    if (const QString opcoes = le("Opcoes"); !opcoes.isEmpty())
        c.opcoes = lePalavrasChave(opcoes);
    if (c.banco.isEmpty())
        throw Erro(QStringLiteral("O arquivo de conexão %1 não informa o banco de dados (Banco)")
                       .arg(nativo));
    return c;
}

void ConexaoServidor::gravaArquivo(const QString &caminho) const
{
    const QString opcoesTexto = opcoesLibpq();
    for (const QString &valor : {servidor, banco, usuario, senha, opcoesTexto}) {
        if (temQuebra(valor))
            throw Erro(QStringLiteral("Um valor da conexão tem uma quebra de linha"));
    }
    QString texto = QStringLiteral("; Servidor PostgreSQL das tabelas desta pasta de dados.\n"
                                   "[%1]\n")
                        .arg(kSecao);
    texto += QStringLiteral("Servidor=%1\n").arg(servidor);
    if (porta > 0)
        texto += QStringLiteral("Porta=%1\n").arg(porta);
    texto += QStringLiteral("Banco=%1\n").arg(banco);
    texto += QStringLiteral("Usuario=%1\n").arg(usuario);
    if (!senha.isEmpty())
        texto += QStringLiteral("Senha=%1\n").arg(Criptografa(senha, kChaveSenha));
    if (!opcoesTexto.isEmpty())
        texto += QStringLiteral("Opcoes=%1\n").arg(opcoesTexto);

    QSaveFile arquivo(caminho);
    const QByteArray bytes = texto.toUtf8();
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() ||
        !arquivo.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo de conexão %1: %2")
                       .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
}

QString ConexaoServidor::opcoesLibpq() const
{
    QStringList partes;
    for (const auto &[chave, valor] : opcoes)
        partes << chave + u'=' + citaLibpq(valor);
    return partes.join(u' ');
}

void ConexaoServidor::configura(QSqlDatabase &db, const QString &opcoesAntes) const
{
    db.setHostName(servidor);
    if (porta > 0)
        db.setPort(porta);
    db.setDatabaseName(banco);
    db.setUserName(usuario);
    db.setPassword(senha);
    const QString proprias = opcoesLibpq();
    db.setConnectOptions(opcoesAntes.isEmpty() || proprias.isEmpty()
                             ? opcoesAntes + proprias
                             : opcoesAntes + u' ' + proprias);
}

QString ConexaoServidor::descricao() const
{
    QString onde = servidor.isEmpty() ? QStringLiteral("localhost") : servidor;
    if (porta > 0)
        onde += u':' + QString::number(porta);
    return QStringLiteral("banco %1 em %2").arg(banco, onde);
}
