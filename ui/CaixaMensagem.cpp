#include "ui/CaixaMensagem.h"

#include "common/Mensagens.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace CaixaMensagem {
namespace {

QMessageBox::Icon iconeDe(Mensagens::Tipo tipo)
{
    switch (tipo) {
    case Mensagens::Tipo::Erro:
    case Mensagens::Tipo::Relatorio:
        return QMessageBox::Critical;
    case Mensagens::Tipo::Aviso:
        return QMessageBox::Warning;
    case Mensagens::Tipo::Informacao:
        return QMessageBox::Information;
    case Mensagens::Tipo::Simples:
        break;
    }
    return QMessageBox::NoIcon;
}

void mostra(Mensagens::Tipo tipo, const QString &texto)
{
    QMessageBox caixa(iconeDe(tipo), Mensagens::titulo(tipo), texto, QMessageBox::NoButton,
                      QApplication::activeWindow());
    caixa.setObjectName(QStringLiteral("CaixaMensagem"));
    caixa.addButton(QStringLiteral("&Ok"), QMessageBox::AcceptRole);
    caixa.exec();
}

} // namespace

void instala()
{
    Mensagens::defineExibidor(mostra);
}

} // namespace CaixaMensagem
