#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class TDirectoryEdit;
class TEdit;

// The database location dialog: asks for the data folder and the folder for passwords,
// users, reports and companies on the first start of a computer.
class TF_Alias : public QDialog
{
    Q_OBJECT

public:
    // Connects a network drive; true when a connection was made. Tests replace it.
    using ConexaoRede = std::function<bool(QWidget *pai)>;
    static ConexaoRede defineConexaoRede(ConexaoRede conexao);

    // The dialog fills each empty folder field with the program's folder followed by
    // "BDados"; the folders keep the letter case as typed or chosen.
    TF_Alias(const QString &nomeAlias, const QString &pastaPrograma, QWidget *pai = nullptr);

    TEdit *NomeAlias;
    TDirectoryEdit *DiretorioDd;
    TDirectoryEdit *DiretorioUser;
    QPushButton *BRede;
    QPushButton *BAceitar;
    QPushButton *BCancelar;

    void BRedeClick();

protected:
    // Enter on a focused button presses it, as Space does.
    void keyPressEvent(QKeyEvent *evento) override;
};
