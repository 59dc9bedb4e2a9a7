// The terminal's identification with any input: a keyboard that someone leans on, a card
// reader that misreads. The real window runs offscreen on a data folder of its own, made once
// per process, and the input goes through the code lookup, the password check and the punch.
//
// Input: one byte of mode, one byte of minutes the clock moves on before the input, then
// the text as UTF-8.
//   mode bit 0: 0 the terminal takes typed codes, 1 it takes card reads (a second window on
//               a second data folder);
//   mode bit 1: 0 every character is a key press sent to the focused control ("\n" or "\r"
//               is Enter, ESC, TAB and BACKSPACE are those keys), 1 each line of the text is
//               put straight into the focused field and followed by Enter, as a card reader
//               or a paste delivers it, control characters included.
// After each input:
// - the only message shown may be the report of a typed code that is not a number;
// - no slot of a day record that was filled before has changed, and no record has gone;
// - every record is filled from its first slot on without a gap, each slot a "hh:mm" time;
// - the punch journal, when the folder has one, grew by exactly the slots that were filled.

#include "fuzz/Comum.h"
#include "tests/apoio/FixtureTerminal.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

struct Registro
{
    QString data;
    QString codigo;
    std::array<QString, kBatidas> batidas;
};

struct Retrato
{
    qint64 linhas = 0;
    qint64 preenchidos = 0;
    qint64 diario = -1; // rows of the punch journal; -1 when the folder has none
    QMap<qint64, Registro> recentes;
};

struct Terminal
{
    FixtureTerminal *pasta = nullptr;
    TF_Pri *janela = nullptr;
};

std::array<Terminal, 2> terminais;
QDateTime agora;
QStringList mensagens;

const QString kSlots =
    QStringLiteral("COALESCE(Entrada1, ''), COALESCE(Saida1, ''), COALESCE(Entrada2, ''), "
                   "COALESCE(Saida2, ''), COALESCE(Entrada3, ''), COALESCE(Saida3, '')");

QSqlQuery consulta(TF_Pri &janela, const QString &sql)
{
    QSqlQuery q(janela.Database1.conexao());
    if (!q.exec(sql))
        Fuzz::falha("query failed", sql + u'\n' + q.lastError().text());
    return q;
}

// The whole table in counts, and its latest records one by one: those from `desde` on, or
// the latest 64 when `desde` is negative. A punch touches only yesterday's and today's
// records, which are all among the latest.
Retrato retrato(TF_Pri &janela, qint64 desde)
{
    Retrato r;
    QSqlQuery total = consulta(
        janela, QStringLiteral("SELECT COUNT(*), SUM((COALESCE(Entrada1, '') <> '') + "
                               "(COALESCE(Saida1, '') <> '') + (COALESCE(Entrada2, '') <> '') + "
                               "(COALESCE(Saida2, '') <> '') + (COALESCE(Entrada3, '') <> '') + "
                               "(COALESCE(Saida3, '') <> '')) FROM EPontos"));
    total.next();
    r.linhas = total.value(0).toLongLong();
    r.preenchidos = total.value(1).toLongLong();

    QSqlQuery q = consulta(
        janela, QStringLiteral("SELECT Registro, Data, Codigofunc, %1 FROM EPontos %2")
                    .arg(kSlots, desde < 0 ? QStringLiteral("ORDER BY Registro DESC LIMIT 64")
                                           : QStringLiteral("WHERE Registro >= %1").arg(desde)));
    while (q.next()) {
        Registro reg{q.value(1).toString(), q.value(2).toString(), {}};
        for (int i = 0; i < kBatidas; ++i)
            reg.batidas[i] = q.value(3 + i).toString();
        r.recentes.insert(q.value(0).toLongLong(), reg);
    }

    QSqlQuery diario(janela.Database1.conexao());
    if (diario.exec(QStringLiteral("SELECT COUNT(*) FROM DiarioPonto")) && diario.next())
        r.diario = diario.value(0).toLongLong();
    return r;
}

bool horaMinuto(const QString &t)
{
    return t.size() == 5 && t[0].isDigit() && t[1].isDigit() && t[2] == u':' && t[3].isDigit() &&
           t[4].isDigit();
}

qint64 preenchidos(const Registro &reg)
{
    return std::count_if(reg.batidas.cbegin(), reg.batidas.cend(),
                         [](const QString &b) { return !b.isEmpty(); });
}

// `depois` holds every record from the first one of `antes` on.
void comparaRetratos(const Retrato &antes, const Retrato &depois)
{
    qint64 novos = 0;
    for (auto it = depois.recentes.cbegin(); it != depois.recentes.cend(); ++it) {
        const Registro &reg = it.value();
        bool vazio = false;
        for (const QString &b : reg.batidas) {
            if (b.isEmpty())
                vazio = true;
            else if (vazio || !horaMinuto(b))
                Fuzz::falha("a day record is not filled in order with times",
                            reg.codigo + u' ' + reg.batidas.at(0));
        }
        if (reg.batidas[0].isEmpty())
            Fuzz::falha("a day record without its first entry", reg.codigo);
        novos += preenchidos(reg);
    }
    for (auto it = antes.recentes.cbegin(); it != antes.recentes.cend(); ++it) {
        const auto agora = depois.recentes.constFind(it.key());
        if (agora == depois.recentes.cend())
            Fuzz::falha("a day record went missing", it->codigo);
        if (agora->data != it->data || agora->codigo != it->codigo)
            Fuzz::falha("a day record changed its date or employee", it->codigo);
        for (int i = 0; i < kBatidas; ++i) {
            if (!it->batidas[i].isEmpty() && agora->batidas[i] != it->batidas[i])
                Fuzz::falha("a filled slot changed", it->codigo);
        }
        novos -= preenchidos(*it);
    }
    if (depois.linhas - antes.linhas != depois.recentes.size() - antes.recentes.size() ||
        depois.preenchidos - antes.preenchidos != novos)
        Fuzz::falha("older day records changed");
    if (antes.diario >= 0 && depois.diario - antes.diario != novos)
        Fuzz::falha("the punch journal does not hold every punch",
                    QStringLiteral("%1 slots, %2 journal rows")
                        .arg(novos)
                        .arg(depois.diario - antes.diario));
}

Terminal abre(FixtureTerminal *pasta, const QString &usarCodigoBarras)
{
    FixtureTerminal::Parametros p;
    p.usarCodigoBarras = usarCodigoBarras;
    pasta->criaDados(p);
    auto *janela = new TF_Pri(pasta->caminhoPrograma());
    QObject::connect(janela, &TF_Pri::fimPedido,
                     [] { Fuzz::falha("the terminal asked the program to end"); });
    janela->FormCreate();
    janela->show();
    return {pasta, janela};
}

// Makes the window the active one, so that focus changes (which run the fields' exit
// handling) happen in it.
void ativa(TF_Pri &janela)
{
    if (QApplication::activeWindow() == &janela)
        return;
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // At once, without waiting for the platform: half of the inputs switch windows.
    QApplication::setActiveWindow(&janela);
#else
    janela.activateWindow();
    (void)QTest::qWaitForWindowActive(&janela);
#endif
    if (QApplication::activeWindow() != &janela)
        Fuzz::falha("the terminal window does not become active");
}

// The window as an employee finds it: nothing typed, the code field focused.
void volta(TF_Pri &janela)
{
    janela.MaskEdit1->clear();
    janela.Edit1->clear();
    janela.Edit1->setFocus(Qt::OtherFocusReason);
}

void tecla(TF_Pri &janela, Qt::Key codigo, const QString &texto)
{
    QWidget *foco = QApplication::focusWidget();
    QTest::sendKeyEvent(QTest::Click, foco ? foco : &janela, codigo, texto, Qt::NoModifier);
}

void digita(TF_Pri &janela, const QString &texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
            tecla(janela, Qt::Key_Return, QStringLiteral("\r"));
            break;
        case 0x1B:
            tecla(janela, Qt::Key_Escape, QString(c));
            break;
        case u'\t':
            tecla(janela, Qt::Key_Tab, QString(c));
            break;
        case 0x08:
            tecla(janela, Qt::Key_Backspace, QString(c));
            break;
        default: {
            // A character outside the basic plane comes as one key press with both halves.
            QString caractere(c);
            if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate())
                caractere += texto.at(++i);
            const char16_t u = c.toUpper().unicode();
            const auto codigo = u >= 0x20 && u <= 0xFF ? Qt::Key(u) : Qt::Key_unknown;
            tecla(janela, codigo, caractere);
        }
        }
    }
}

void cola(TF_Pri &janela, const QString &texto)
{
    for (const QString &linha : texto.split(u'\n')) {
        if (auto *campo = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            campo->setText(linha);
        tecla(janela, Qt::Key_Return, QStringLiteral("\r"));
    }
}

void removePastas()
{
    for (const Terminal &t : terminais)
        QDir(t.pasta->dir.path()).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::ambienteDosTestes();
    new QApplication(*argc, *argv);
    // Each folder defines the clock and the messages when made; these definitions win.
    auto *digitados = new FixtureTerminal;
    auto *cartoes = new FixtureTerminal;
    agora = QDateTime(QDate(2026, 12, 14), QTime(7, 0));
    Relogio::define([] { return agora; });
    Mensagens::defineExibidor([](Mensagens::Tipo tipo, const QString &texto) {
        mensagens << QString::number(int(tipo)) + u' ' + texto;
    });
    terminais[0] = abre(digitados, QStringLiteral("N"));
    terminais[1] = abre(cartoes, QStringLiteral("S"));
    std::atexit(removePastas);
    if (!mensagens.isEmpty())
        Fuzz::falha("messages while opening the terminals", mensagens.join(u'\n'));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 2)
        return 0;
    TF_Pri &janela = *terminais[dados[0] & 1].janela;
    const bool direto = dados[0] & 2;
    agora = agora.addSecs(60 * dados[1]);
    const QString texto = QString::fromUtf8(Fuzz::bytes(dados + 2, tamanho - 2));

    ativa(janela);
    // The window's clock tick, which the event loop would give it four times a second:
    // the clock line and the clock guard with the time that has just moved on.
    janela.Timer1Timer();
    volta(janela);
    mensagens.clear();
    const Retrato antes = retrato(janela, -1);
    const qint64 desde = antes.recentes.isEmpty() ? 0 : antes.recentes.firstKey();

    if (direto)
        cola(janela, texto);
    else
        digita(janela, texto);
    // Keystrokes that the Enter-key navigation synthesises arrive on a later turn.
    QCoreApplication::sendPostedEvents();

    const QString naoNumero = QStringLiteral("is not a valid floating point value.");
    for (const QString &m : std::as_const(mensagens)) {
        if (!(m.startsWith(QString::number(int(Mensagens::Tipo::Relatorio)) + u' ') &&
              m.endsWith(naoNumero)))
            Fuzz::falha("unexpected message", m);
    }
    comparaRetratos(antes, retrato(janela, desde));
    volta(janela);
    return 0;
}
