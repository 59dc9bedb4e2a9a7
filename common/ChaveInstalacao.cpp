#include "common/ChaveInstalacao.h"

#include "common/Erro.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace ChaveInstalacao {

QString caminho(const QString &pasta)
{
    return QDir(pasta).filePath(kArquivo);
}

bool existe(const QString &pasta)
{
    return QFile::exists(caminho(pasta));
}

QByteArray le(const QString &pasta)
{
    const QString arquivo = caminho(pasta);
    QFile f(arquivo);
    if (!f.exists())
        throw Erro(QStringLiteral("A chave da instalação (%1) não existe").arg(arquivo));
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler a chave da instalação (%1): %2")
                       .arg(arquivo, f.errorString()));
    const QByteArray chave = f.read(kTamanho + 1);
    if (chave.size() != kTamanho)
        throw Erro(QStringLiteral("A chave da instalação (%1) está danificada: tem %2 bytes, "
                                  "e não %3")
                       .arg(arquivo)
                       .arg(chave.size())
                       .arg(kTamanho));
    return chave;
}

QByteArray obtem(const QString &pasta)
{
    const QString arquivo = caminho(pasta);
    if (QFile::exists(arquivo))
        return le(pasta);

    QByteArray chave(kTamanho, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(chave.data()),
                                         reinterpret_cast<quint32 *>(chave.data() + kTamanho));
    QTemporaryFile temporario(QDir(pasta).filePath(QStringLiteral(".ChaveInstalacao.XXXXXX")));
    if (!temporario.open())
        throw Erro(QStringLiteral("Não foi possível criar a chave da instalação em %1: %2")
                       .arg(pasta, temporario.errorString()));
    temporario.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    if (temporario.write(chave) != kTamanho || !temporario.flush() ||
        ::fsync(temporario.handle()) != 0)
        throw Erro(QStringLiteral("Não foi possível gravar a chave da instalação em %1: %2")
                       .arg(pasta, temporario.errorString()));
    // link() fails when the name is taken: then another station made the key first.
    if (::link(QFile::encodeName(temporario.fileName()).constData(),
               QFile::encodeName(arquivo).constData()) != 0 &&
        errno != EEXIST)
        throw Erro(QStringLiteral("Não foi possível criar a chave da instalação (%1): %2")
                       .arg(arquivo, QString::fromLocal8Bit(strerror(errno))));
    return le(pasta);
}

} // namespace ChaveInstalacao
