#pragma once

#include <QDialog>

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

protected:
    void showEvent(QShowEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
};
