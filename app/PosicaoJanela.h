#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;
class QScreen;
class QWidget;

// Keeps a top-level window's screen placement in a placement file (see RegistroPosicao for
// the keys): it restores the placement when the window is shown for the first time and
// saves it when the window closes and the close is allowed. When no save has happened by
// the time this object is destroyed, it saves then. It is a child of its window, so it lives
// exactly as long as the window and the program ending without closing the window still
// saves.
//
// Restoring moves the window to the saved left and top when the file holds a normal
// rectangle taken at the current screen's logical pixels per inch; otherwise the window
// keeps its designed place. A window of fixed size keeps its size; any other takes the saved
// one. A restored frame that is not mostly (more than half) on one screen's available area
// is moved, keeping its size, into the screen it overlaps most or lies nearest. Then the
// saved show state is applied: 1, 5 or 9 normal, 3 maximised, 2, 6 or 7 minimised (with
// Flags 2 it comes back maximised), anything else normal. A FormVersion below 0 turns
// restoring off.
//
// Saving writes every key, each straight to disk. A file that cannot be written, such as
// one that is read-only on disk, is left as it is, and the user is not told: a lost
// placement is no reason to interrupt anyone (it is logged under "ponto.posicao").
class PosicaoJanela : public QObject
{
    Q_OBJECT

public:
    // The terminal window's file and section, the login dialog's, and the login dialog's
    // extra key: the selected index of its user-name list.
    static inline const QString kArquivoTerminal = QStringLiteral("CronimarVodido.ini");
    static inline const QString kSecaoTerminal = QStringLiteral("VodidoPonto");
    static inline const QString kArquivoLogin = QStringLiteral("Drevan.ini");
    static inline const QString kSecaoLogin = QStringLiteral("TelaAcesso");
    static inline const QString kChaveIndiceUsuario = QStringLiteral("NomeUsuario_ItemIndex");

    // Attaches to `janela`, a top-level window, as its child. Restoring and saving on close
    // are driven by an event filter on the window; restaura() and salva() may also be called
    // directly.
    PosicaoJanela(QWidget *janela, QString caminhoArquivo, QString secao);
    ~PosicaoJanela() override;

    // The terminal window's placement, "CronimarVodido.ini" in the program's folder, as the
    // application's main window.
    static PosicaoJanela *instalaNoTerminal(QWidget *janela, const QString &pastaPrograma);
    // Gives every login dialog shown from now on its placement in "Drevan.ini" of the
    // program's folder, with the user-name list's index: restored at the dialog's first
    // showing, saved each time it closes (OK, Cancel, Escape, the close box). The dialog
    // itself knows nothing of it: an application-wide filter sees each dialog's first
    // showing. A later call replaces the folder; an empty folder ends it.
    static void instalaNoLogin(const QString &pastaPrograma);

    // The application's main window: while the application is minimised as a whole it is
    // saved as minimised.
    void definePrincipal(bool principal) { m_principal = principal; }
    // Saves the list's selected index under `chave` and selects the saved index on restore.
    void defineListaSalva(const QString &chave, QComboBox *lista);

    void restaura();
    void salva();

    const QString &caminhoArquivo() const { return m_caminho; }
    const QString &secao() const { return m_secao; }
    // How many saves were started, refused ones included.
    int salvamentos() const { return m_salvamentos; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QScreen *tela() const;
    void aplicaEstado(int modoExibicao, int sinalizadores);

    // The parent; only QWidget's own members are used, so a save from within the window's
    // destruction reads nothing of the derived window.
    QWidget *m_janela;
    QString m_caminho;
    QString m_secao;
    bool m_principal = false;
    bool m_restaurado = false;
    int m_salvamentos = 0;

    QString m_chaveLista;
    // The list's index as last seen: the list is a sibling that the window's destruction
    // may have deleted before this object.
    int m_indiceLista = -1;
    QPointer<QComboBox> m_lista;
};
