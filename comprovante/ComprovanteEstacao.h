#pragma once

#include "comprovante/PaginaComprovante.h"
#include "data/DiarioPonto.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

class ArquivoConfiguracao;
class BancoDados;
class QThread;

// What a terminal does about the workers' receipts. After a punch of a legal register: the
// punch's own receipt, printed when the station has a receipt printer, made, signed and
// stored; then a few receipts still pending. At start: a few pending ones. Nothing here ever
// raises or shows anything: a receipt that cannot be made stays pending (the back office's
// `verificar` counts them) and a line goes to the log; a printer that fails only loses the
// printed copy.
class ComprovanteEstacao
{
public:
    // The station setting naming the receipt printer, in this computer's section of the
    // station settings file; a station without it prints nothing.
    static inline const QString kChaveImpressora = QStringLiteral("ImpressoraComprovante");
    // How many pending receipts one call makes at most: each takes a signature, and the next
    // person may be waiting.
    static constexpr int kLote = 5;

    // `impressora`: the printer's name as the system knows it; empty for none.
    ComprovanteEstacao(BancoDados &banco, QString impressora);
    // Waits a little for a print in progress.
    ~ComprovanteEstacao();
    ComprovanteEstacao(const ComprovanteEstacao &) = delete;
    ComprovanteEstacao &operator=(const ComprovanteEstacao &) = delete;

    // The receipt printer named in the station settings; empty when none.
    static QString impressoraDaEstacao(const ArquivoConfiguracao &arquivo);

    // After the punch journaled as `entrada` was committed.
    void aposMarcacao(const EntradaDiario &entrada, const QDateTime &agora);
    // A batch of the pending receipts.
    void emitePendentes(const QDateTime &agora);

    // Prints one receipt on the printer named, at once. Raises Erro when the printer is
    // unknown or refuses it.
    static void imprime(const ConteudoComprovante &conteudo, const QString &impressora);
    // Waits until the prints started have ended (for an orderly end, and for tests).
    void aguardaImpressoes();

private:
    void imprimeAoFundo(const ConteudoComprovante &conteudo);
    void emitePendentes(const QDateTime &agora, qint64 vistoAte);

    BancoDados &m_banco;
    QString m_impressora;
    // Receipts before this number are all made, as far as this station has seen: the next
    // search for pending ones starts here.
    qint64 m_desde;
    // Where the register began (its first employer record), once found: it never moves, and
    // finding it walks the journal.
    qint64 m_inicio = 0;
    std::vector<std::unique_ptr<QThread>> m_impressoes;
};
