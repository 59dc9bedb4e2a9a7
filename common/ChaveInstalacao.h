#pragma once

#include <QByteArray>
#include <QString>

// The installation's secret key: 32 random bytes in a file of the data folder, beside the
// database and never inside it. Every station of an installation opens the same data folder
// (on the server backend too: the connection file lives there), so every station reads the
// same key. It seals the punch journal and protects the signing certificate's password, so
// that someone who can write the database alone can neither forge a seal nor sign.
namespace ChaveInstalacao {

inline const QString kArquivo = QStringLiteral("ChaveInstalacao.key");
constexpr int kTamanho = 32;

// The key file's path in a data folder.
QString caminho(const QString &pasta);
bool existe(const QString &pasta);

// The key. Raises Erro, naming the file, when it is missing, unreadable or not kTamanho bytes.
QByteArray le(const QString &pasta);

// The key, made first when the folder has none. Two stations making it at once agree on one:
// each writes a file of its own and links it into place only while the name is free, so the
// key file is never seen half written and the loser reads the winner's key.
QByteArray obtem(const QString &pasta);

} // namespace ChaveInstalacao
