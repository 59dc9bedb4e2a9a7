#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class BancoDados;
struct DefCampo;

// Employees in bulk from a CSV file whose header row names columns of Funcionar (in any
// letter case; comma or semicolon separated; UTF-8, or Windows-1252 when the file is not
// UTF-8). Numeric codes are stored as six digits, as the terminal looks typed codes up; an
// existing employee gets the columns the file gives, a new one is added. A picture comes
// from the photo folder: the file the column Foto names, or else the file named after the
// code (000042.jpg, .jpeg, .png or .bmp) when there is one.
class ImportaFuncionarios
{
public:
    struct Recusa
    {
        int linha = 0; // line of the file, from 1 (the header is line 1)
        QString motivo;
    };
    struct Resultado
    {
        int incluidos = 0;
        int alterados = 0;
        QList<Recusa> recusas;
    };

    ImportaFuncionarios(QString arquivoCsv, QString pastaFotos = {});

    // Reads and checks every line, then, when no line was refused, writes them all in one
    // transaction. With any line refused nothing is written. Raises Erro when the file or
    // its header cannot be used at all. In a legal register `responsavel`, the CPF of the
    // person responsible, is required, and every employee entering, changed in or leaving
    // the register is journaled in the same transaction (DiarioCadastro).
    Resultado importa(BancoDados &banco, const QString &responsavel = {});

    // The records of a CSV text, each with the line it starts on; a quoted field may hold
    // the separator, line breaks and doubled quotes. Raises Erro when quotes opened are
    // never closed.
    struct RegistroCsv
    {
        int linha = 0;
        QStringList campos;
    };
    static QList<RegistroCsv> leCsv(const QString &texto, QChar separador);

private:
    // An employee of the file, checked and converted: its code and the other columns the
    // file gives.
    struct Funcionario
    {
        int linha = 0;
        QString codigo;
        QList<QPair<const DefCampo *, QVariant>> valores;
    };

    QList<RegistroCsv> leRegistros() const;
    QList<const DefCampo *> colunasDoCabecalho(const RegistroCsv &cabecalho) const;
    Funcionario converteLinha(const RegistroCsv &registro,
                              const QList<const DefCampo *> &colunas) const;
    QVariant valorDaColuna(const DefCampo &campo, const QString &valor) const;
    QVariant fotoDoArquivo(const QString &nome) const;
    // The photo named after the code in the photo folder; invalid when there is none.
    QVariant fotoPeloCodigo(const QString &codigo) const;
    static void grava(BancoDados &banco, const QList<Funcionario> &funcionarios,
                      const QString &responsavel, Resultado &resultado);

    QString m_arquivo;
    QString m_pastaFotos;
};
