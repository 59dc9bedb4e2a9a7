#include "data/SenhaTabelas.h"

#include "common/Funcoes.h"

#include <QCryptographicHash>

namespace SenhaTabelas {

QString cifrada()
{
    return QStringLiteral("675E68CE44A88803E2D0");
}

QString senha()
{
    return Decriptografa(cifrada(), kChave);
}

QString verificador(const QString &tabela, const QString &senha)
{
    const QByteArray dados = "ponto-tabela:" + tabela.toLower().toUtf8() + ':' + senha.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}

} // namespace SenhaTabelas
