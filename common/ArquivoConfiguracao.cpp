#include "common/ArquivoConfiguracao.h"

#include "common/CodePage1252.h"
#include "common/Erro.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <QSysInfo>
#include <QThread>

namespace {

Q_LOGGING_CATEGORY(lcConfiguracao, "ponto.configuracao", QtWarningMsg)

// A lock older than this was left by a writer that died on another computer (a dead writer
// on this computer is recognised at once by its process id). A write holds the lock for a
// few milliseconds, so this leaves a wide margin for slow shared folders.
constexpr int kTravaVelha = 15000;

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

// One line of the file without its ending, and the ending it had ("\r\n", "\n", or nothing
// for a last line without one), so that lines a write does not touch go back byte for byte.
struct Linha
{
    QString texto;
    QString fim;
};

struct Conteudo
{
    bool bom = false;
    QList<Linha> linhas;
};

Conteudo interpreta(QByteArray bytes)
{
    Conteudo conteudo;
    if (bytes.startsWith(kBom)) {
        conteudo.bom = true;
        bytes.remove(0, kBom.size());
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(bytes);
    if (utf8.hasError())
        texto = CodePage1252::decode(bytes);

    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        const qsizetype quebra = texto.indexOf(u'\n', inicio);
        if (quebra < 0) {
            conteudo.linhas.append({texto.mid(inicio), QString()});
            break;
        }
        if (quebra > inicio && texto.at(quebra - 1) == u'\r')
            conteudo.linhas.append(
                {texto.mid(inicio, quebra - 1 - inicio), QStringLiteral("\r\n")});
        else
            conteudo.linhas.append({texto.mid(inicio, quebra - inicio), QStringLiteral("\n")});
        inicio = quebra + 1;
    }
    return conteudo;
}

QByteArray serializa(const Conteudo &conteudo)
{
    QString texto;
    for (const Linha &linha : conteudo.linhas)
        texto += linha.texto + linha.fim;
    return (conteudo.bom ? kBom : QByteArray()) + texto.toUtf8();
}

// The section named by a "[name]" line; a line without the closing bracket names what
// follows the opening one.
bool ehSecao(const QString &linha, QString &nome)
{
    const QString aparada = linha.trimmed();
    if (!aparada.startsWith(u'['))
        return false;
    const qsizetype fecha = aparada.indexOf(u']');
    nome = aparada.mid(1, fecha < 0 ? -1 : fecha - 1).trimmed();
    return true;
}

// A "key=value" line. `inicioValor` is where the value's text starts, after the "=" and the
// blanks that follow it, so that a rewrite keeps the key part exactly as it was.
bool ehChave(const QString &linha, QString &chave, QString &valor, qsizetype &inicioValor)
{
    const QString aparada = linha.trimmed();
    if (aparada.isEmpty() || aparada.startsWith(u';') || aparada.startsWith(u'#') ||
        aparada.startsWith(u'['))
        return false;
    const qsizetype igual = linha.indexOf(u'=');
    if (igual < 0)
        return false;
    chave = linha.left(igual).trimmed();
    if (chave.isEmpty())
        return false;
    inicioValor = igual + 1;
    while (inicioValor < linha.size() && linha.at(inicioValor).isSpace())
        ++inicioValor;
    valor = linha.mid(inicioValor).trimmed();
    return true;
}

bool mesmoNome(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key stands in the file. Only the first section of a name counts, and in it only
// the first line of a key, as with the Windows profile files.
struct Posicao
{
    qsizetype cabecalho = -1;   // the section's "[name]" line
    qsizetype ultimaChave = -1; // the section's last key line, or its header when it has none
    qsizetype linhaChave = -1;  // the key's line
    qsizetype inicioValor = -1; // where the value starts in that line
    QString valor;
};

Posicao localiza(const Conteudo &conteudo, const QString &secao, const QString &chave)
{
    Posicao p;
    for (qsizetype i = 0; i < conteudo.linhas.size(); ++i) {
        const QString &linha = conteudo.linhas.at(i).texto;
        QString nome;
        if (ehSecao(linha, nome)) {
            if (p.cabecalho >= 0)
                break;
            if (mesmoNome(nome, secao))
                p.cabecalho = p.ultimaChave = i;
            continue;
        }
        QString valor;
        qsizetype inicioValor = 0;
        if (p.cabecalho < 0 || !ehChave(linha, nome, valor, inicioValor))
            continue;
        p.ultimaChave = i;
        if (p.linhaChave < 0 && mesmoNome(nome, chave)) {
            p.linhaChave = i;
            p.inicioValor = inicioValor;
            p.valor = valor;
        }
    }
    return p;
}

// Removes a value's last character when it would split a surrogate pair.
QString corta(const QString &valor)
{
    if (valor.size() <= ArquivoConfiguracao::kMaxValor)
        return valor;
    qsizetype tamanho = ArquivoConfiguracao::kMaxValor;
    if (valor.at(tamanho - 1).isHighSurrogate())
        --tamanho;
    return valor.left(tamanho);
}

bool temQuebra(const QString &texto)
{
    return texto.contains(u'\n') || texto.contains(u'\r');
}

// A file counts as read-only when the process may not write it or when its mode grants write
// permission to no one: a superuser may write any file, yet a file marked read-only must
// still be left alone. (WriteUser is left out: it tells what this process may do.)
bool somenteLeitura(const QFileInfo &info)
{
    constexpr QFile::Permissions escrita =
        QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !info.isWritable() || !(info.permissions() & escrita);
}

// Takes the lock, trying often with a little random spread: QLockFile's own waiting doubles
// its pause after each attempt, which lets a writer starve while others keep the lock busy.
//
// A lock file that stays empty was left by a writer killed between creating it and writing
// its owner into it: QLockFile cannot tell whose it is and would wait out the whole stale
// time, shutting every other station out. A live writer fills the file at once, so one seen
// empty and unchanged for kTravaVaziaMs (measured here, not by the file's clock) is removed.
constexpr int kTravaVaziaMs = 1000;

bool trava(QLockFile &lock, const QString &caminhoTrava, int espera, QString &motivo)
{
    const QDeadlineTimer prazo(espera);
    QElapsedTimer vazia;
    QDateTime vaziaDesde;
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError) {
            motivo = QStringLiteral("cannot create the lock file");
            return false;
        }
        const QFileInfo info(caminhoTrava);
        if (info.exists() && info.size() == 0) {
            if (!vazia.isValid() || info.lastModified() != vaziaDesde) {
                vazia.start();
                vaziaDesde = info.lastModified();
            } else if (vazia.elapsed() >= kTravaVaziaMs) {
                qCInfo(lcConfiguracao) << "removing the empty lock file" << caminhoTrava;
                QFile::remove(caminhoTrava);
                vazia.invalidate();
                continue;
            }
        } else {
            vazia.invalidate();
        }
        if (prazo.hasExpired()) {
            motivo = QStringLiteral("another writer holds the lock");
            return false;
        }
        QThread::msleep(2 + QRandomGenerator::global()->bounded(8));
    }
}

} // namespace

ArquivoConfiguracao::ArquivoConfiguracao(QString caminho) : m_caminho(std::move(caminho)) {}

QString ArquivoConfiguracao::caminhoDaEstacao(const QString &caminhoPrograma)
{
    const qsizetype barra = caminhoPrograma.lastIndexOf(u'/');
    const qsizetype ponto = caminhoPrograma.lastIndexOf(u'.');
    // A name that starts with its only dot is a hidden file without extension.
    if (ponto > barra + 1)
        return caminhoPrograma.left(ponto) + QStringLiteral(".dat");
    return caminhoPrograma + QStringLiteral(".dat");
}

QString ArquivoConfiguracao::nomeComputador()
{
    return QSysInfo::machineHostName().left(kMaxNomeComputador);
}

QString ArquivoConfiguracao::secaoDaEstacao()
{
    return QStringLiteral("TelaConfigBdeVodido-") + nomeComputador();
}

QString ArquivoConfiguracao::caminhoDaTrava() const
{
    return m_caminho + QStringLiteral(".lock");
}

QString ArquivoConfiguracao::leTexto(const QString &secao, const QString &chave,
                                     const QString &padrao) const
{
    // No lock: writers replace the file in one rename, so a read sees one whole version.
    QFile arquivo(m_caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return corta(padrao);
    return leTextoEm(arquivo.readAll(), secao, chave, padrao);
}

QString ArquivoConfiguracao::leTextoEm(const QByteArray &conteudo, const QString &secao,
                                       const QString &chave, const QString &padrao)
{
    const Posicao p = localiza(interpreta(conteudo), secao.trimmed(), chave.trimmed());
    return corta(p.linhaChave >= 0 ? p.valor : padrao);
}

QString ArquivoConfiguracao::motivoInvalido(const QString &secao, const QString &chave,
                                            const QString &valor)
{
    const QString nomeSecao = secao.trimmed();
    const QString nomeChave = chave.trimmed();
    if (temQuebra(nomeSecao) || nomeSecao.contains(u']'))
        return QStringLiteral("section name \"%1\" cannot be stored").arg(nomeSecao);
    if (nomeChave.isEmpty() || temQuebra(nomeChave) || nomeChave.contains(u'=') ||
        nomeChave.startsWith(u'[') || nomeChave.startsWith(u';') || nomeChave.startsWith(u'#'))
        return QStringLiteral("key name \"%1\" cannot be stored").arg(nomeChave);
    if (temQuebra(valor))
        return QStringLiteral("a value cannot hold a line break");
    return {};
}

void ArquivoConfiguracao::gravaTexto(const QString &secao, const QString &chave,
                                     const QString &valor)
{
    if (const QString motivo = motivoInvalido(secao, chave, valor); !motivo.isEmpty())
        falhaGravacao(motivo);

    QLockFile lock(caminhoDaTrava());
    lock.setStaleLockTime(kTravaVelha);
    if (QString motivo; !trava(lock, caminhoDaTrava(), m_esperaTrava, motivo))
        falhaGravacao(motivo);

    // Under the lock: what other writers stored up to now is in the file.
    // (The file is opened before asking whether it exists: Qt reports a file that is being
    // replaced by a rename as missing for a moment, which would start a new file.)
    QByteArray antes;
    QFile arquivo(m_caminho);
    if (arquivo.open(QIODevice::ReadOnly)) {
        if (somenteLeitura(QFileInfo(m_caminho)))
            falhaGravacao(QStringLiteral("the file is read-only"));
        antes = arquivo.readAll();
        arquivo.close();
    } else if (QFileInfo::exists(m_caminho)) {
        falhaGravacao(arquivo.errorString());
    }

    const QByteArray depois = gravaTextoEm(antes, secao, chave, valor);
    if (depois == antes)
        return;

    // The new contents go to a temporary file that replaces the old one in one rename, so a
    // crash leaves either the old or the new file, never a torn one.
    QSaveFile novo(m_caminho);
    if (!novo.open(QIODevice::WriteOnly) || novo.write(depois) != depois.size() || !novo.commit())
        falhaGravacao(novo.errorString());
}

QByteArray ArquivoConfiguracao::gravaTextoEm(const QByteArray &antes, const QString &secao,
                                             const QString &chave, const QString &valor)
{
    const QString nomeSecao = secao.trimmed();
    const QString nomeChave = chave.trimmed();
    // Blanks around a value are not part of it, so they are not stored either: a value kept
    // with its blanks would gain the line's own blanks after "=" at every rewrite.
    const QString texto = valor.trimmed();
    Conteudo conteudo = interpreta(antes);
    QList<Linha> &linhas = conteudo.linhas;
    QString fim = QStringLiteral("\n");
    for (const Linha &linha : linhas) {
        if (!linha.fim.isEmpty()) {
            fim = linha.fim;
            break;
        }
    }
    if (!linhas.isEmpty() && linhas.last().fim.isEmpty())
        linhas.last().fim = fim;

    const Posicao p = localiza(conteudo, nomeSecao, nomeChave);
    if (p.linhaChave >= 0) {
        Linha &linha = linhas[p.linhaChave];
        linha.texto = linha.texto.left(p.inicioValor) + texto;
    } else if (p.cabecalho >= 0) {
        linhas.insert(p.ultimaChave + 1, {nomeChave + u'=' + texto, fim});
    } else {
        if (!linhas.isEmpty() && !linhas.last().texto.trimmed().isEmpty())
            linhas.append({QString(), fim});
        linhas.append({u'[' + nomeSecao + u']', fim});
        linhas.append({nomeChave + u'=' + texto, fim});
    }
    return serializa(conteudo);
}

void ArquivoConfiguracao::falhaGravacao(const QString &motivo) const
{
    const QString caminhoCompleto =
        QDir::toNativeSeparators(QFileInfo(m_caminho).absoluteFilePath());
    qCInfo(lcConfiguracao) << "cannot write" << caminhoCompleto << ":" << motivo;
    throw Erro(QStringLiteral("Unable to write to %1").arg(caminhoCompleto));
}
