#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

struct px_doc;

// Reads one Paradox table (.DB) of the suite's older programs, with the blob file (.MB)
// beside it, through pxlib. Values come as the program reads them elsewhere: text decoded
// from the table's code page, QDate, QTime, numbers, and bytes for pictures; an empty
// field (all its bytes zero, Paradox's null) comes as a null QVariant.
//
// pxlib reads the records; the blob file is read here, since this build of pxlib fails
// when it opens one for reading.
class LeitorParadox
{
public:
    struct Campo
    {
        QString nome;
        int tipo = 0;    // pxlib's field type (pxfAlpha ...)
        int tamanho = 0; // bytes in the record
    };

    // Opens the table, and the blob file when one is given and exists. Raises Erro when the
    // table cannot be read.
    explicit LeitorParadox(const QString &arquivoDb, const QString &arquivoMb = {});
    ~LeitorParadox();
    LeitorParadox(const LeitorParadox &) = delete;
    LeitorParadox &operator=(const LeitorParadox &) = delete;

    const QList<Campo> &campos() const { return m_campos; }
    int indice(const QString &nomeCampo) const; // case-insensitive; -1 when absent
    int registros() const;
    // A password protects the table.
    bool protegida() const;
    // Whether `senha` is the password the table was protected with.
    bool senhaConfere(const QString &senha) const;

    // The values of record `numero` (from 0), one per field. A value that cannot be read
    // (a blob that is not where its record says) raises Erro naming the field.
    QList<QVariant> registro(int numero) const;

    // A short description of a field's type, for messages ("alfa 6", "data" ...).
    static QString descricaoTipo(const Campo &campo);

private:
    QVariant valor(const Campo &campo, const char *dados) const;
    QVariant valorDeBlob(const Campo &campo, const char *dados) const;
    static QDateTime momentoDeMs(double ms);
    QByteArray blob(const Campo &campo, const char *dados) const;
    QString texto(const QByteArray &bytes) const;

    QString m_arquivo;
    px_doc *m_doc = nullptr;
    QList<Campo> m_campos;
    int m_paginaCodigo = 0;
    std::unique_ptr<QFile> m_mb;
    std::unique_ptr<QString> m_ultimoErro; // where pxlib's error handler writes
};
