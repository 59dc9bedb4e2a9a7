#pragma once

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class TadLabelComboBox;
class TadLabelEdit;

// The operator login dialog: the operator's name and password, OK and Cancel. A header band
// across the top carries the title and a hint on the program's own drawing; the two fields
// and the buttons sit in the light blue band at the bottom.
//
// Typing the name, Enter, the password and Enter submits: Enter moves from field to field,
// and the password field leaving with both fields filled presses OK (SenhaExit). Escape
// presses Cancel.
class TF_LoginSistema : public QDialog
{
    Q_OBJECT

public:
    // The window-placement storage plugs in here: `restaura` runs when the dialog is shown
    // for the first time, `salva` each time it closes (OK, Cancel, Escape, the close box).
    struct GanchosPosicao
    {
        std::function<void(TF_LoginSistema &dialogo)> restaura;
        std::function<void(TF_LoginSistema &dialogo)> salva;
    };
    // Installs the hooks for every dialog created from now on; returns the previous ones.
    static GanchosPosicao defineGanchosPosicao(GanchosPosicao ganchos);

    explicit TF_LoginSistema(QWidget *pai = nullptr);
    ~TF_LoginSistema() override;

    QLabel *Label1;
    QLabel *Label2;
    QFrame *Panel1;
    TadLabelComboBox *NomeUsuario;
    TadLabelEdit *Senha;
    QPushButton *BOk;
    QPushButton *JvXPButton2;

    // On each showing: the focus goes to the password when a name is already there (a
    // second or third try), else to the name.
    void FormShow();
    // The password field lost the focus: with both fields filled, press OK.
    void SenhaExit();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    bool m_jaExibido = false;
};
