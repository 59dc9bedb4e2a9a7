/*
 * Unit tests for the shared routines: the hex cipher, which turns Windows-1252 text into two
 * uppercase hex digits per byte and back, the blank-trimming and zero-padding helpers, time-of-day
 * parsing, error reports, employee code and card parsing, and the per-folder installation key.
 * Most checks are table-driven: each _data slot feeds rows to the slot of the same name. Failures
 * raised by the routines are read back as text through falhaDe, which gives an empty string when
 * nothing failed. Tests that look at messages hold a CapturaMensagens for their whole scope, so
 * the messages are recorded rather than shown.
 */
#include "common/ChaveInstalacao.h"
#include "common/CodePage1252.h"
#include "common/Erro.h"
#include "common/Funcoes.h"
#include "common/Mensagens.h"
#include "common/RelatorioErro.h"
#include "regras/Identificacao.h"
#include "tests/apoio/Falha.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Captures the messages the routines show instead of showing them.
struct CapturaMensagens
{
    // Every message shown while the object lives, in the order shown, each with its type.
    QList<QPair<Mensagens::Tipo, QString>> mostradas;
    // The displayer that was in place at construction; the destructor puts it back so later tests
    // see the usual one.
    Mensagens::Exibidor anterior;

    CapturaMensagens()
    {
        // The lambda keeps this, so the object must stay where it is while installed; the tests
        // hold it as a local for the whole slot.
        anterior = Mensagens::defineExibidor([this](Mensagens::Tipo tipo, const QString &texto) {
            mostradas.append({tipo, texto});
        });
    }
    ~CapturaMensagens() { Mensagens::defineExibidor(anterior); }
};

// Every byte value, several times over, as Windows-1252 text.
QString todosOsBytes(int repeticoes)
{
    // 256 times repeticoes bytes, cycling through 0 to 255; decoding gives one character per byte,
    // so every Windows-1252 code appears in the text.
    QByteArray bytes;
    for (int r = 0; r < repeticoes; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    return CodePage1252::decode(bytes);
}

} // namespace

class TstFuncoes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void criptografaConhecidos_data();
    void criptografaConhecidos();
    void idaEVolta_data();
    void idaEVolta();
    void limitesDeTamanho();
    void chaveAbaixoDe256PreservaPrimeiroByte();
    void mudancaAfetaSoDaliEmDiante();
    void decriptografaTolerancias();
    void decriptografaTextoRuim_data();
    void decriptografaTextoRuim();
    void chaveErradaNaoFalha();
    void caractereForaDo1252();

    void tiraBrancos_data();
    void tiraBrancos();
    void replicaEFormataZeros();
    void horaEmSegundos_data();
    void horaEmSegundos();
    void horaInvalidaMostraMensagem_data();
    void horaInvalidaMostraMensagem();
    void relatorioAcrescentaPonto_data();
    void relatorioAcrescentaPonto();
    void codigoDoFuncionario_data();
    void codigoDoFuncionario();
    void cartaoESenha_data();
    void cartaoESenha();

    void chaveDaInstalacao();
};

void TstFuncoes::criptografaConhecidos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("chave");
    QTest::addColumn<QString>("cifra");
    // Worked by hand from the cipher's rule: c = p XOR (state >> 8), state = (state + c) * 92003.
    QTest::newRow("vazio") << QString() << 9731 << QString();
    // With key 0 the first byte passes unchanged, since state >> 8 is 0, so 'A' gives 41. The
    // state then becomes 65 * 92003 = 5980195, whose second byte is 0x40, and 'B' 0x42 XOR 0x40
    // gives 02.
    QTest::newRow("chave zero, um byte") << QStringLiteral("A") << 0 << QStringLiteral("41");
    QTest::newRow("chave zero, dois bytes") << QStringLiteral("AB") << 0 << QStringLiteral("4102");
    QTest::newRow("senha embutida")
        << QStringLiteral("Cr0n!m@r26") << 9386 << QStringLiteral("675E68CE44A88803E2D0");
    // Adding 65536 leaves the low 16 bits unchanged, so the cipher text is identical.
    QTest::newRow("só os 16 bits baixos da chave contam")
        << QStringLiteral("Cr0n!m@r26") << (9386 + 65536) << QStringLiteral("675E68CE44A88803E2D0");
}

void TstFuncoes::criptografaConhecidos()
{
    QFETCH(QString, texto);
    QFETCH(int, chave);
    QFETCH(QString, cifra);
    QCOMPARE(Criptografa(texto, chave), cifra);
    // Decriptografa takes a quint16, so the row's int key is narrowed before the round trip.
    QCOMPARE(Decriptografa(cifra, quint16(chave)), texto);
}

void TstFuncoes::idaEVolta_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("chave");
    // Three passes over every byte value, 768 characters in all.
    QTest::newRow("todos os bytes, mais de 255") << todosOsBytes(3) << 9731;
    QTest::newRow("acentos") << QStringLiteral("SÁB FEV ção €") << 1234;
    QTest::newRow("data e hora") << QStringLiteral("16/02/2008 01:20:00") << 9731;
    QTest::newRow("chave máxima") << QStringLiteral("xyz") << 65535;
    // Exactly kMaxTextoCifra characters, the longest text the cipher accepts.
    QString longo;
    for (int i = 0; i < kMaxTextoCifra; ++i)
        longo.append(QChar(u'a' + i % 26));
    QTest::newRow("33170 caracteres") << longo << 42;
}

void TstFuncoes::idaEVolta()
{
    QFETCH(QString, texto);
    QFETCH(int, chave);
    const QString cifra = Criptografa(texto, chave);
    // Each character becomes exactly two hex digits, uppercase only, and the same input always
    // gives the same output.
    QCOMPARE(cifra.size(), 2 * texto.size());
    static const QRegularExpression hexa(QStringLiteral("^[0-9A-F]*$"));
    QVERIFY(hexa.match(cifra).hasMatch());
    QCOMPARE(Decriptografa(cifra, quint16(chave)), texto);
    QCOMPARE(Criptografa(texto, chave), cifra); // deterministic
}

void TstFuncoes::limitesDeTamanho()
{
    // Every length round-trips (sampled densely at the small end and at the limit).
    auto *rng = QRandomGenerator::global();
    // Lengths around 256 and on both sides of the limit, each filled with random bytes so that any
    // Windows-1252 character can appear.
    for (int n : {0, 1, 2, 3, 255, 256, 257, 1000, int(kMaxTextoCifra) - 1, int(kMaxTextoCifra)}) {
        QByteArray bytes(n, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(rng->bounded(256));
        const QString texto = CodePage1252::decode(bytes);
        QCOMPARE(Decriptografa(Criptografa(texto, 777), 777), texto);
    }
    // One character over the limit must fail with the length message instead of producing output.
    const QString demais(kMaxTextoCifra + 1, QLatin1Char('a'));
    QCOMPARE(falhaDe([&] { Criptografa(demais, 1); }),
             QStringLiteral("Texto a criptografar é muito longo"));
    // Too long a cipher text fails before any pair is read, even when its pairs are bad.
    QCOMPARE(falhaDe([] { Decriptografa(QString(kMaxTextoHexa + 1, QLatin1Char('G')), 1); }),
             QStringLiteral("Texto a decriptografar é muito longo"));
    // The hex limit admits exactly twice as many digits as the text limit: that many zeros decode
    // to kMaxTextoCifra characters.
    QCOMPARE(Decriptografa(QString(kMaxTextoHexa, QLatin1Char('0')), 1).size(), kMaxTextoCifra);
}

void TstFuncoes::chaveAbaixoDe256PreservaPrimeiroByte()
{
    // For any key below 256, state >> 8 is 0 on the first byte, so 'Z' stays 5A; with key 256 it
    // is 1, which flips the lowest bit.
    for (int chave : {0, 1, 128, 255})
        QCOMPARE(Criptografa(QStringLiteral("Zebra"), chave).left(2), QStringLiteral("5A"));
    QVERIFY(Criptografa(QStringLiteral("Zebra"), 256).left(2) != QStringLiteral("5A"));
}

void TstFuncoes::mudancaAfetaSoDaliEmDiante()
{
    // Each byte's mask depends only on the key and the earlier cipher bytes. Changing the fourth
    // character therefore keeps the first three pairs, changes the fourth, and through the state
    // changes every pair that follows.
    const QString a = Criptografa(QStringLiteral("ABCDEFGH"), 9731);
    const QString b = Criptografa(QStringLiteral("ABCxEFGH"), 9731);
    QCOMPARE(b.left(6), a.left(6));
    QVERIFY(b.mid(6, 2) != a.mid(6, 2));
    QVERIFY(b.mid(8) != a.mid(8));
}

void TstFuncoes::decriptografaTolerancias()
{
    const QString cifra = Criptografa(QStringLiteral("Ponto Eletrônico"), 9731);
    // Lowercase hex is read as well as uppercase, and a trailing odd digit is ignored. A single
    // character or empty input gives empty text without a failure.
    QCOMPARE(Decriptografa(cifra.toLower(), 9731), QStringLiteral("Ponto Eletrônico"));
    QCOMPARE(Decriptografa(cifra + QLatin1Char('7'), 9731), QStringLiteral("Ponto Eletrônico"));
    QCOMPARE(Decriptografa(QStringLiteral("Z"), 9731), QString()); // a lone odd character
    QCOMPARE(Decriptografa(QString(), 9731), QString());
}

void TstFuncoes::decriptografaTextoRuim_data()
{
    QTest::addColumn<QString>("hexa");
    // Each row has a pair that is not two hex digits: a blank, a sign, a non-hex or non-ASCII
    // letter, or a bad last pair after good ones. Every one fails with the same message.
    QTest::newRow("branco") << QStringLiteral("41 2");
    QTest::newRow("sinal") << QStringLiteral("-1");
    QTest::newRow("letra G") << QStringLiteral("4G");
    QTest::newRow("no fim") << QStringLiteral("4142XX");
    QTest::newRow("não ASCII") << QStringLiteral("4é");
}

void TstFuncoes::decriptografaTextoRuim()
{
    QFETCH(QString, hexa);
    QCOMPARE(falhaDe([&] { Decriptografa(hexa, 9731); }),
             QStringLiteral("Erro decriptografando, texto com problemas"));
}

void TstFuncoes::chaveErradaNaoFalha()
{
    // A wrong key is not detected: decryption yields the same number of characters, only different
    // ones.
    const QString cifra = Criptografa(QStringLiteral("segredo"), 100);
    const QString errado = Decriptografa(cifra, 9999);
    QCOMPARE(errado.size(), 7);
    QVERIFY(errado != QStringLiteral("segredo"));
}

void TstFuncoes::caractereForaDo1252()
{
    // A character outside Windows-1252 fails, and the message names its code point in U+ form.
    // Characters that do exist map to their single 1252 byte, and sumOfCodes adds those byte
    // values.
    const QString msg = falhaDe([] { Criptografa(QStringLiteral("a\u4E2Db"), 1); });
    QCOMPARE(msg, QStringLiteral("O caractere U+4E2D não existe no código de página Windows-1252"));
    QCOMPARE(CodePage1252::encode(QStringLiteral("€Šž")), QByteArray("\x80\x8A\x9E"));
    QCOMPARE(CodePage1252::sumOfCodes(QStringLiteral("AB")), 65 + 66);
    QCOMPARE(CodePage1252::sumOfCodes(QStringLiteral("É")), 0xC9);
}

void TstFuncoes::tiraBrancos_data()
{
    // Only the space counts as blank: a tab survives on both sides, and text made only of spaces
    // becomes empty.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esquerda");
    QTest::addColumn<QString>("direita");
    QTest::addColumn<QString>("ambos");
    QTest::newRow("dos dois lados") << QStringLiteral("  1234  ") << QStringLiteral("1234  ")
                                    << QStringLiteral("  1234") << QStringLiteral("1234");
    QTest::newRow("só brancos") << QStringLiteral("   ") << QString() << QString() << QString();
    QTest::newRow("vazio") << QString() << QString() << QString() << QString();
    QTest::newRow("tab não é branco") << QStringLiteral("\t12 ") << QStringLiteral("\t12 ")
                                      << QStringLiteral("\t12") << QStringLiteral("\t12");
    QTest::newRow("ab e dois brancos") << QStringLiteral("ab  ") << QStringLiteral("ab  ")
                                       << QStringLiteral("ab") << QStringLiteral("ab");
    QTest::newRow("dois brancos e ab") << QStringLiteral("  ab") << QStringLiteral("ab")
                                       << QStringLiteral("  ab") << QStringLiteral("ab");
    QTest::newRow("brancos, ab, branco") << QStringLiteral("  ab ") << QStringLiteral("ab ")
                                         << QStringLiteral("  ab") << QStringLiteral("ab");
}

void TstFuncoes::tiraBrancos()
{
    QFETCH(QString, texto);
    QFETCH(QString, esquerda);
    QFETCH(QString, direita);
    QFETCH(QString, ambos);
    QCOMPARE(TiraBrancosEsquerda(texto), esquerda);
    QCOMPARE(TiraBrancosDireita(texto), direita);
    QCOMPARE(TiraBrancos(texto), ambos);
}

void TstFuncoes::replicaEFormataZeros()
{
    // Zero repetitions or empty text give an empty result. FormataZeros pads on the left to the
    // width but never cuts a longer number, and width 0 still shows the digit.
    QCOMPARE(Replica(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
    QCOMPARE(Replica(QStringLiteral("ab"), 0), QString());
    QCOMPARE(Replica(QString(), 5), QString());
    QCOMPARE(FormataZeros(10, 1), QStringLiteral("0000000001"));
    QCOMPARE(FormataZeros(10, 12345678901.0), QStringLiteral("12345678901"));
    QCOMPARE(FormataZeros(10, 9999999999.0), QStringLiteral("9999999999"));
    QCOMPARE(FormataZeros(6, 42), QStringLiteral("000042"));
    QCOMPARE(FormataZeros(0, 0), QStringLiteral("0"));
}

// The code the terminal looks up for a typed text, and the code the back office stores for
// the same text. A result starting with "!" is a refusal whose message holds the rest.
void TstFuncoes::codigoDoFuncionario_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("cadastro");
    // Shared refusal texts; confere only requires the failure to contain them, while the rows that
    // spell out the quoted input check more of the wording.
    const QString naoNumero = QStringLiteral("!is not a valid floating point value");
    const QString longo = QStringLiteral("!mais de 6 caracteres");
    QTest::newRow("curto") << "42"
                           << "000042"
                           << "000042";
    QTest::newRow("brancos em volta") << " 42  "
                                      << "000042"
                                      << "000042";
    QTest::newRow("tabulação em volta") << "\t42\t"
                                        << "000042"
                                        << "000042";
    QTest::newRow("já com seis") << "000042"
                                 << "000042"
                                 << "000042";
    QTest::newRow("zero a mais") << "0000042"
                                 << "000042"
                                 << "000042";
    QTest::newRow("muitos zeros") << QString(300, u'0') + QStringLiteral("42") << "000042"
                                  << "000042";
    QTest::newRow("zero") << "0"
                          << "000000"
                          << "000000";
    QTest::newRow("seis algarismos") << "123456"
                                     << "123456"
                                     << "123456";
    QTest::newRow("sete algarismos") << "1234567"
                                     << "1234567" << longo;
    // Twenty digits exceed a double's precision. The nearest double is 12345678901234567168, and
    // that is what the terminal looks up, while the back office refuses anything over six
    // characters.
    QTest::newRow("vinte algarismos") << "12345678901234567890"
                                      << "12345678901234567168" << longo;
    // Text that is not a number: the terminal refuses it as a number, but the back office keeps
    // it, trimmed, as a card code.
    QTest::newRow("código de cartão") << "AB\"1;%"
                                      << "!'AB\"1;%' is not a valid floating point value"
                                      << "AB\"1;%";
    QTest::newRow("cartão com branco dentro") << " A B " << naoNumero << "A B";
    QTest::newRow("cartão longo") << "ABCDEFG" << naoNumero << longo;
    // The terminal reads 4,2 as 4, while the back office keeps the text as typed.
    QTest::newRow("vírgula decimal") << "4,2"
                                     << "000004"
                                     << "4,2";
    QTest::newRow("vazio") << ""
                           << "!'' is not a valid floating point value"
                           << "!está vazio";
    QTest::newRow("só brancos") << "   " << naoNumero << "!está vazio";
    // An accent or an inner tab is refused by the back office with its own message, distinct from
    // the one for blank or empty input.
    QTest::newRow("acento") << "çã1" << naoNumero << "!não digita";
    QTest::newRow("tabulação dentro") << "12\t3" << naoNumero << "!não digita";
}

void TstFuncoes::codigoDoFuncionario()
{
    QFETCH(QString, texto);
    QFETCH(QString, digitado);
    QFETCH(QString, cadastro);
    // Runs one rule on the row's text under falhaDe. For an expectation starting with '!', the
    // failure must contain the rest of it and either start with the quoted input or contain the
    // trimmed input. Otherwise there must be no failure, and the result must match exactly.
    auto confere = [&texto](const std::function<QString(const QString &)> &regra,
                            const QString &esperado) {
        QString obtido;
        const QString falha = falhaDe([&] { obtido = regra(texto); });
        if (esperado.startsWith(u'!')) {
            QVERIFY2(falha.contains(esperado.mid(1)),
                     qPrintable(falha + QStringLiteral(" / ") + obtido));
            QVERIFY(falha.startsWith(u'\'') || falha.contains(texto.trimmed()));
        } else {
            QCOMPARE(falha, QString());
            QCOMPARE(obtido, esperado);
        }
    };
    confere(CodigoDigitado, digitado);
    confere(CodigoParaCadastro, cadastro);
}

void TstFuncoes::horaEmSegundos_data()
{
    QTest::addColumn<QString>("hora");
    QTest::addColumn<int>("segundos");
    // Hours, minutes and seconds are read from two-character fields at positions 0, 3 and 6,
    // whatever the separator. So 12:34:56 is 43200 + 2040 + 56 = 45296, and 123456 reads 12, 45
    // and an empty field, giving 45900.
    QTest::newRow("12:34:56") << QStringLiteral("12:34:56") << 45296;
    QTest::newRow("23:59:59") << QStringLiteral("23:59:59") << 86399;
    QTest::newRow("08:00") << QStringLiteral("08:00") << 28800;
    QTest::newRow("8") << QStringLiteral("8") << 28800;
    // A short or missing field counts as its digits alone: 08:3 is 28800 + 180 = 28980.
    QTest::newRow("08:3") << QStringLiteral("08:3") << 28980;
    QTest::newRow("123456") << QStringLiteral("123456") << 45900;
    QTest::newRow("12.34.56") << QStringLiteral("12.34.56") << 45296;
    // There is no range check: 24:00:00 gives 86400, 75 minutes give 4500 and -5 minutes subtract
    // 300. A fourth field is ignored.
    QTest::newRow("24:00:00") << QStringLiteral("24:00:00") << 86400;
    QTest::newRow("12:34:56:78") << QStringLiteral("12:34:56:78") << 45296;
    QTest::newRow("vazio") << QString() << 0;
    // A first character that is a blank or a letter gives 0 without any message.
    QTest::newRow("branco antes") << QStringLiteral(" 12:00:00") << 0;
    QTest::newRow("letra antes") << QStringLiteral("a2:00:00") << 0;
    QTest::newRow("minutos acima de 59") << QStringLiteral("00:75:00") << 4500;
    QTest::newRow("sinal nos minutos") << QStringLiteral("01:-5:00") << 3300;
    // A leading blank in a field is accepted, and so are hex forms with $ or x, so 01:$A:x1 is
    // 3600 + 600 + 1 = 4201.
    QTest::newRow("branco antes dos minutos") << QStringLiteral("12: 3:00") << 43380;
    QTest::newRow("hexadecimal") << QStringLiteral("01:$A:x1") << 4201;
}

void TstFuncoes::horaEmSegundos()
{
    QFETCH(QString, hora);
    QFETCH(int, segundos);
    CapturaMensagens captura;
    QCOMPARE(HoraEmSegundos(hora), segundos);
    // Valid input must not show any message.
    QCOMPARE(captura.mostradas.size(), 0);
}

void TstFuncoes::horaInvalidaMostraMensagem_data()
{
    QTest::addColumn<QString>("hora");
    // A one-digit hour, a non-digit in the seconds, a blank after a field's digits or a bare sign
    // each return 0 and show exactly one simple message that quotes the input.
    QTest::newRow("1:30:00") << QStringLiteral("1:30:00");
    QTest::newRow("12:34:5x") << QStringLiteral("12:34:5x");
    QTest::newRow("branco depois do número") << QStringLiteral("12:3 :00");
    QTest::newRow("só sinal") << QStringLiteral("1+:00:00");
}

void TstFuncoes::horaInvalidaMostraMensagem()
{
    QFETCH(QString, hora);
    CapturaMensagens captura;
    QCOMPARE(HoraEmSegundos(hora), 0);
    QCOMPARE(captura.mostradas.size(), 1);
    QCOMPARE(captura.mostradas.first().first, Mensagens::Tipo::Simples);
    QCOMPARE(captura.mostradas.first().second,
             QStringLiteral("Hora ") + hora + QStringLiteral(", passada na função é inválida !!!"));
}

void TstFuncoes::relatorioAcrescentaPonto_data()
{
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("mostrada");
    // In these rows a period is added unless the message already ends with a period or '!', and an
    // empty message stays empty.
    QTest::newRow("letra") << QStringLiteral("Falhou") << QStringLiteral("Falhou.");
    QTest::newRow("já tem ponto") << QStringLiteral("Falhou.") << QStringLiteral("Falhou.");
    QTest::newRow("exclamação") << QStringLiteral("Falhou !") << QStringLiteral("Falhou !");
    QTest::newRow("dígito") << QStringLiteral("erro 5") << QStringLiteral("erro 5.");
    QTest::newRow("vazia") << QString() << QString();
}

void TstFuncoes::relatorioAcrescentaPonto()
{
    QFETCH(QString, mensagem);
    QFETCH(QString, mostrada);
    CapturaMensagens captura;
    // protege returns false when the callable throws, and shows the error as one report-type
    // message instead of letting it propagate.
    QVERIFY(!RelatorioErro::protege([&] { throw Erro(mensagem); }));
    QCOMPARE(captura.mostradas.size(), 1);
    QCOMPARE(captura.mostradas.first().first, Mensagens::Tipo::Relatorio);
    QCOMPARE(captura.mostradas.first().second, mostrada);
}

void TstFuncoes::cartaoESenha_data()
{
    QTest::addColumn<QString>("lido");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("guardada");
    QTest::addColumn<bool>("confere");
    // The card's first six characters are the code and the next seven, trimmed, are the password;
    // anything beyond the thirteenth character is dropped.
    QTest::newRow("treze, senha entre brancos") << "000123 4321  "
                                                << "000123"
                                                << "4321"
                                                << "4321" << true;
    QTest::newRow("o 14º caractere não conta") << "000123ABCDEFGH"
                                               << "000123"
                                               << "ABCDEFG"
                                               << "ABCDEFG" << true;
    // An empty password never matches, even against an empty stored one.
    QTest::newRow("só o código: senha vazia não confere") << "000123"
                                                          << "000123"
                                                          << ""
                                                          << "" << false;
    // A card shorter than six characters keeps what was read as the code and has no password.
    QTest::newRow("curto") << "12"
                           << "12"
                           << ""
                           << "x" << false;
    // The comparison is exact, so a difference in case or a stored trailing blank fails it.
    QTest::newRow("caixa diferente") << "000123abc"
                                     << "000123"
                                     << "abc"
                                     << "ABC" << false;
    QTest::newRow("branco a mais guardado") << "000123abc"
                                            << "000123"
                                            << "abc"
                                            << "abc " << false;
}

void TstFuncoes::cartaoESenha()
{
    QFETCH(QString, lido);
    QFETCH(QString, codigo);
    QFETCH(QString, senha);
    QFETCH(QString, guardada);
    QFETCH(bool, confere);
    const CartaoLido cartao = SeparaCartao(lido);
    QCOMPARE(cartao.codigo, codigo);
    QCOMPARE(cartao.senha, senha);
    QCOMPARE(SenhaConfere(cartao.senha, guardada), confere);
}

// The key is made once, read back the same by every later call, and a damaged or missing
// file is an error that names it, never a new key that would no longer match the seals.
void TstFuncoes::chaveDaInstalacao()
{
    QTemporaryDir pasta;
    // A fresh folder has no key, and reading it fails rather than creating one.
    QVERIFY(!ChaveInstalacao::existe(pasta.path()));
    QCOMPARE(falhaDe([&] { ChaveInstalacao::le(pasta.path()); }).contains("não existe"), true);

    // obtem creates the key on first use and returns the stored one afterwards. It leaves exactly
    // one file, hidden files included, named kArquivo.
    const QByteArray chave = ChaveInstalacao::obtem(pasta.path());
    QCOMPARE(chave.size(), ChaveInstalacao::kTamanho);
    QCOMPARE(ChaveInstalacao::obtem(pasta.path()), chave);
    QCOMPARE(ChaveInstalacao::le(pasta.path()), chave);
    QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{ChaveInstalacao::kArquivo});
    QTemporaryDir outra;
    // A key made in another folder differs.
    QVERIFY(ChaveInstalacao::obtem(outra.path()) != chave);

    QFile f(ChaveInstalacao::caminho(pasta.path()));
    // Cutting the file to 10 bytes makes the next obtem fail as damaged instead of replacing the
    // key.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(chave.left(10));
    f.close();
    QVERIFY(falhaDe([&] { ChaveInstalacao::obtem(pasta.path()); }).contains("danificada"));
}

QTEST_GUILESS_MAIN(TstFuncoes)
#include "tst_funcoes.moc"
