#pragma once

#include "data/BancoDados.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Seals on the punch journal.
//
// The journal's two chains show a row edited by hand, but whoever can write the tables can
// also rewrite a row and recompute every hash after it, or delete the last rows, and the
// chains still hold. A seal is a keyed hash (HMAC-SHA-256 with the installation key, which
// lives in a file of the data folder and never in the database) over an entry's number and
// Hash. Because Hash chains every entry before it, one seal vouches for the whole journal up
// to its entry, and without the key nobody can seal a rewritten journal. Each station seals
// its punch right after the commit, and ponto-admin the entries it journals.
//
// The seals live in the database too, so deleting the last rows together with their seals
// would leave a shorter journal that still checks. So whoever seals also remembers the last
// entry it sealed in a small file of its own in the data folder, outside the database
// (CabecaDiario-<who>.txt): a journal that no longer holds that entry, with that Hash, has
// lost rows. The file only ever moves forward: an entry numbered at or below the one
// remembered leaves it as it is, so a journal cut back and grown again cannot erase the
// evidence.
class SeloDiario
{
public:
    explicit SeloDiario(BancoDados &banco);

    // The seal over one entry: 64 lowercase hex digits.
    static QString selo(const QByteArray &chave, qint64 nsr, const QString &hash);

    // Seals one committed entry and remembers it as `quem`'s last entry. An entry sealed
    // already keeps its first seal. Makes the installation key when the folder has none.
    void sela(qint64 nsr, const QString &hash, const QString &quem);
    // Seals the journal's last entry the same way; returns its number, 0 for an empty journal.
    qint64 selaUltima(const QString &quem);

    struct Conferencia
    {
        QStringList falhas;    // what shows the journal was changed after it was sealed
        QStringList avisos;    // what an operator should know, but is no proof of a change
        qint64 selos = 0;      // seals that held
        qint64 lembrancas = 0; // remembered last entries that held
        bool integra() const { return falhas.isEmpty(); }
    };
    // Checks every seal against the journal and the key, and every remembered last entry
    // against the journal; warns about entries not sealed yet.
    Conferencia confere() const;

    // The installation key, to seal or to encipher a secret with. A folder without a key
    // file gets one, unless the database already holds something made with a key (seals, and
    // with `contaCertificado` the certificate's enciphered password): a new key would leave
    // all of it unreadable, so the missing key is then an error that says to restore it.
    static QByteArray chaveParaGravar(BancoDados &banco, bool contaCertificado = true);

    // The file in a data folder where `quem` remembers the last entry it sealed.
    static QString arquivoLembranca(const QString &pasta, const QString &quem);

private:
    BancoDados &m_banco;
};
