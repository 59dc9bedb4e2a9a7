#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class QPaintDevice;
class QPainter;
class QPrinter;

// What the worker's receipt of one punch says.
struct ConteudoComprovante
{
    qint64 nsr = 0;         // the punch's number in the journal and the legal file
    QString razaoSocial;    // the employer's name
    QString tipoEmpregador; // "1" CNPJ, "2" CPF
    QString documento;      // the employer's CNPJ or CPF, without punctuation
    QString cno;            // CNO or CAEPF of the establishment; may be empty
    QString local;          // the place where the work is done; may be empty
    QString nome;           // the worker's name
    QString cpf;            // the worker's CPF, digits only
    QDateTime momento;      // the punch's date and time
    QString registroInpi;   // the program's INPI registration number
    QString hash;           // the punch record's SHA-256, as the legal file carries it
};

// The receipt's page: a narrow column, like a receipt printer's, in one monospaced font whose
// capital letters stand at least kAlturaMinimaMm high, so that the same drawing serves the
// PDF and a printed receipt (at most 8 characters per cm, characters at least 3 mm high).
namespace PaginaComprovante {

inline const QString kTitulo = QStringLiteral("Comprovante de Registro de Ponto do Trabalhador");
inline constexpr double kAlturaMinimaMm = 3.0;
inline constexpr double kLarguraPdfMm = 80.0;
inline constexpr double kMargemMm = 4.0;

// The receipt's text, wrapped to `colunas` characters a line; the title's lines come first.
struct Linha
{
    QString texto;
    bool titulo = false;
};
QList<Linha> linhas(const ConteudoComprovante &c, int colunas);

// The letters' size on a device: what the rules on printed receipts measure.
struct Medidas
{
    double alturaMaiusculaMm = 0; // height of a capital letter
    double caracteresPorCm = 0;   // characters in one centimetre of a line
    int colunas = 0;              // characters in a line of `larguraMm`
};
Medidas medidas(QPaintDevice &dispositivo, double larguraMm);

// The receipt as an unsigned PDF of one page, 80 mm wide and as long as its text.
QByteArray pdf(const ConteudoComprovante &c);

// Prints the receipt on `impressora` (paper of any width; a long receipt goes on to further
// pages). Raises Erro when the printer cannot be drawn on.
void imprime(const ConteudoComprovante &c, QPrinter &impressora);

} // namespace PaginaComprovante
