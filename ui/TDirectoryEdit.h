#pragma once

#include "ui/EventoTecla.h"

#include <QLineEdit>
#include <functional>

class QToolButton;

// Folder field: a one-line edit with a 22-pixel browse button at its right. The button, or F8
// in the field, opens the folder-browse dialog, which starts at the folder written in the
// field when that folder exists and at the root otherwise. Choosing a folder replaces the
// text; cancelling leaves it. The field can also be typed into freely. Its class name is what
// the Enter-key navigation looks up, and it offers the key-down event.
class TDirectoryEdit : public QLineEdit, public EventoTecla
{
    Q_OBJECT
    Q_PROPERTY(QString tituloDialogo READ tituloDialogo WRITE defineTituloDialogo)

public:
    // Asks for a folder; answers the chosen folder, or an empty text when cancelled.
    using Navegador =
        std::function<QString(QWidget *pai, const QString &titulo, const QString &pastaInicial)>;

    static constexpr int larguraBotao = 22;

    explicit TDirectoryEdit(QWidget *pai = nullptr);

    // Title of the folder-browse dialog (empty by default).
    QString tituloDialogo() const { return m_tituloDialogo; }
    void defineTituloDialogo(const QString &titulo) { m_tituloDialogo = titulo; }

    QToolButton *botao() const { return m_botao; }

    // Replaces how every folder field asks for a folder (tests answer without a dialog);
    // returns the previous way. An empty function restores QFileDialog::getExistingDirectory.
    static Navegador defineNavegador(Navegador navegador);

public Q_SLOTS:
    // Opens the folder-browse dialog, as the button and F8 do.
    void procuraPasta();

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    void posicionaBotao();

    QToolButton *m_botao;
    QString m_tituloDialogo;
};
