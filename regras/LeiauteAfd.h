#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

// The legal punch file (AFD, layout "003") of a program-based punch system: the fixed-width
// records it is made of, their check codes and the hash chain of the punch records.
// Every function returns the record without its line end; the file joins them with CR LF.
namespace LeiauteAfd {

inline constexpr int kTamanhoCabecalho = 302;
inline constexpr int kTamanhoEmpresa = 331;
inline constexpr int kTamanhoAjusteRelogio = 73;
inline constexpr int kTamanhoFuncionario = 118;
inline constexpr int kTamanhoEvento = 36;
inline constexpr int kTamanhoMarcacao = 137;
inline constexpr int kTamanhoTrailer = 64;
inline constexpr int kTamanhoAssinatura = 100;
// Fields 1 to 7 of a punch record: the part the record's hash is computed over.
inline constexpr int kTamanhoCamposMarcacao = 73;

inline const QString kVersaoLeiaute = QStringLiteral("003");
// Desktop application, the kind of collector the terminal is.
inline const QString kColetorDesktop = QStringLiteral("03");
inline const QString kOnline = QStringLiteral("0");
// The signature line when the signature lies in a file of its own.
inline const QString kAssinaturaSeparada = QStringLiteral("ASSINATURA_DIGITAL_EM_ARQUIVO_P7S");

// CRC-16/KERMIT (reflected polynomial 0x1021, initial value 0, no final xor).
quint16 crc16Kermit(const QByteArray &bytes);
// The four upper-case hexadecimal digits the file carries for a CRC.
QString textoCrc(quint16 crc);

// "AAAA-MM-ddThh:mm:00-0300": the moment's local date and time, seconds always 00, and its
// offset from UTC as a sign and four digits.
QString dataHora(const QDateTime &momento);

// Text left-aligned and filled with blanks to exactly `tamanho` characters (cut when longer).
QString alfa(const QString &texto, int tamanho);
// A number written with leading zeros in exactly `tamanho` digits.
QString numero(qint64 valor, int tamanho);

// The employer and the system the file comes from.
struct Identificacao
{
    QString tipoEmpregador;    // "1" CNPJ, "2" CPF
    QString documento;         // CNPJ or CPF, digits only
    QString cno;               // CNO or CAEPF of the establishment, may be empty
    QString razaoSocial;       // employer's name
    QString registroInpi;      // registration number of the program
    QString tipoDesenvolvedor; // "1" CNPJ, "2" CPF
    QString documentoDesenvolvedor;
    QString local = {}; // where the work is done: not in the header, in the employer records
};

// Record type 1, with its CRC.
QString cabecalho(const Identificacao &id, const QDate &inicio, const QDate &fim,
                  const QDateTime &geracao);

// Fields 1 to 7 of a record type 7: number, punch moment, the employee's CPF, recording
// moment (the punch's own: the terminal records at once), collector and online flag.
QString camposMarcacao(qint64 nsr, const QDateTime &momento, const QString &cpf);
// The punch record's hash: SHA-256 over its fields 1 to 7 followed by the previous punch
// record's hash (nothing for the first), as lower-case hexadecimal text.
QString hashMarcacao(const QString &campos, const QString &hashAnterior);
// Record type 7: fields 1 to 7 and the hash.
QString marcacao(const QString &campos, const QString &hash);

// The widths of the CPF fields differ by record type, and the records keep them as the
// layout gives them: 14 for the person responsible in type 2, 11 for the person responsible
// in types 4 and 5, 12 for the employee in types 5 and 7. A CPF is written from the left and
// the rest of its field is blanks, like every other field.

// Record type 2, with its CRC: the employer's registration or a change of it, recorded at
// `gravacao` by the person of CPF `cpfResponsavel`. `tipoEmpregador` is "1" for a CNPJ and
// "2" for a CPF in `documento`; `cno` is the CNO or CAEPF, may be empty; `local` is the
// place where the work is done.
QString empresa(qint64 nsr, const QDateTime &gravacao, const QString &cpfResponsavel,
                const QString &tipoEmpregador, const QString &documento, const QString &cno,
                const QString &razaoSocial, const QString &local);

// Record type 4, with its CRC: the clock set from `antes` to `ajustado` by the person of CPF
// `cpfResponsavel`.
QString ajusteRelogio(qint64 nsr, const QDateTime &antes, const QDateTime &ajustado,
                      const QString &cpfResponsavel);

// What happened to an employee's registration, as record type 5 writes it.
enum class Operacao : char
{
    Inclusao = 'I',
    Alteracao = 'A',
    Exclusao = 'E'
};

// Record type 5, with its CRC: an employee of CPF `cpf` and name `nome` included, changed
// or excluded at `gravacao` by the person of CPF `cpfResponsavel`. `demaisDados` is the
// four-character field that tells about the employee's other data, written as given.
QString funcionario(qint64 nsr, const QDateTime &gravacao, Operacao operacao, const QString &cpf,
                    const QString &nome, const QString &demaisDados, const QString &cpfResponsavel);

// The events of record type 6 a program-based register has.
enum class Evento : int
{
    EnergiaRestabelecida = 2,
    ServicoDisponivel = 7,
    ServicoIndisponivel = 8,
};

// Record type 6 (no CRC): the event at `momento`.
QString evento(qint64 nsr, const QDateTime &momento, Evento evento);

// What the journal keeps of a record of types 2, 4, 5 or 6: its fields after the number and
// the type, without the CRC. tamanhoDosDados is their length by type (-1 for the other
// types); registro puts the record back together, number and type first, CRC last for the
// types that have one.
int tamanhoDosDados(QChar tipo);
QString dadosDoRegistro(const QString &registro);
QString registro(qint64 nsr, QChar tipo, const QString &dados);

// How many records of each type a file holds, for its trailer. Type 3 belongs to other
// kinds of register and is always 0 here.
struct Contagens
{
    qint64 empresa = 0;        // type 2
    qint64 ajustesRelogio = 0; // type 4
    qint64 funcionarios = 0;   // type 5
    qint64 eventos = 0;        // type 6
    qint64 marcacoes = 0;      // type 7
};

// Record type 9 with the counts of record types 2 to 7.
QString trailer(const Contagens &contagens);
// Record type 9 for a file of `marcacoes` punch records and no records of types 2 to 6.
QString trailer(qint64 marcacoes);
// The signature line for a signature kept in a separate file.
QString assinaturaSeparada();

} // namespace LeiauteAfd
