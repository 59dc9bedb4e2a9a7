// The reader of the older programs' Paradox tables on damaged records and blob files: the
// table's header is sound (written by pxlib), every byte of its one record and every byte of
// the blob file beside it come from the input, as a disk or a crashed program may leave them.
//
// Input: the record's bytes (as many as the record holds, zeros when the input is shorter),
// then the blob file's bytes (no blob file when there are none).
// - Reading the record gives its values or an error naming the field; nothing else.
// - No value read holds more bytes than the two files together.
// - Each value converted for each kind of column gives a value of that column's kind, null,
//   or the reason it does not fit.

#include "fuzz/Comum.h"

#include "common/Erro.h"
#include "tools/ConverteValor.h"
#include "tools/LeitorParadox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

extern "C" {
#include <paradox.h>
}

namespace {

struct Coluna
{
    const char *nome;
    char tipo;
    int tamanho;
};

// One field of each kind the import reads; blob fields with room for a small blob in the
// record itself and a descriptor of 10 bytes after it.
constexpr Coluna kColunas[] = {
    {"Alfa", pxfAlpha, 8},        {"Data", pxfDate, 4},      {"Hora", pxfTime, 4},
    {"Momento", pxfTimestamp, 8}, {"Numero", pxfNumber, 8},  {"Moeda", pxfCurrency, 8},
    {"Curto", pxfShort, 2},       {"Longo", pxfLong, 4},     {"Auto", pxfAutoInc, 4},
    {"Logico", pxfLogical, 1},    {"Bcd", pxfBCD, 17},       {"Bytes", pxfBytes, 3},
    {"Foto", pxfGraphic, 20},     {"Memo", pxfMemoBLOb, 14}, {"Blob", pxfBLOb, 10},
};

// Writes the table with one record of the given bytes; returns the size of its record.
int escreveTabela(const QString &arquivo, const QByteArray &bytes)
{
    pxdoc_t *d = PX_new();
    const int n = int(std::size(kColunas));
    auto *campos = static_cast<pxfield_t *>(d->malloc(d, sizeof(pxfield_t) * n, "campos"));
    for (int i = 0; i < n; ++i) {
        campos[i].px_fname = PX_strdup(d, kColunas[i].nome);
        campos[i].px_ftype = kColunas[i].tipo;
        campos[i].px_flen = kColunas[i].tamanho;
        campos[i].px_fdc = kColunas[i].tipo == pxfBCD ? 2 : 0;
    }
    const QByteArray nome = QFile::encodeName(arquivo);
    if (PX_create_file(d, campos, n, nome.constData(), pxfFileTypNonIndexDB) != 0)
        Fuzz::falha("pxlib did not create the table");
    PX_set_value(d, "codepage", 1252);
    const int tamanho = PX_get_recordsize(d);
    QByteArray registro = bytes.left(tamanho);
    registro.append(QByteArray(tamanho - registro.size(), '\0'));
    if (PX_put_record(d, registro.data()) < 0)
        Fuzz::falha("pxlib did not write the record");
    PX_close(d);
    PX_delete(d);
    return tamanho;
}

void converteParaCadaColuna(const QVariant &valor)
{
    static const DefCampo kDestinos[] = {
        {QStringLiteral("Texto"), TipoCampo::Alfa, 6},
        {QStringLiteral("Numero"), TipoCampo::Numero},
        {QStringLiteral("Moeda"), TipoCampo::Moeda},
        {QStringLiteral("Data"), TipoCampo::Data},
        {QStringLiteral("Hora"), TipoCampo::Hora},
        {QStringLiteral("Chave"), TipoCampo::AutoIncremento},
        {QStringLiteral("Foto"), TipoCampo::Grafico},
    };
    (void)ConverteValor::descricao(valor);
    for (const DefCampo &destino : kDestinos) {
        QVariant convertido;
        try {
            convertido = ConverteValor::paraCampo(destino, valor);
        } catch (const Erro &) {
            continue; // the reason is listed with the record
        }
        if (convertido.isNull())
            continue;
        bool serve = false;
        switch (destino.tipo) {
        case TipoCampo::Alfa:
            serve = convertido.toString().size() <= destino.tamanho;
            break;
        case TipoCampo::Numero:
        case TipoCampo::Moeda:
            serve = std::isfinite(convertido.toDouble());
            break;
        case TipoCampo::Data:
            serve = convertido.toDate().isValid() && convertido.toDate().year() >= 1 &&
                    convertido.toDate().year() <= 9999;
            break;
        case TipoCampo::Hora:
            serve = convertido.toTime().isValid();
            break;
        case TipoCampo::AutoIncremento:
            serve = convertido.toLongLong() >= 1 && convertido.toLongLong() <= 2147483647;
            break;
        case TipoCampo::Grafico:
            serve = !convertido.toByteArray().isEmpty();
            break;
        }
        if (!serve)
            Fuzz::falha("a converted value does not fit its column",
                        destino.nome + QStringLiteral(": ") + convertido.toString());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::ambienteDosTestes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    static QTemporaryDir pasta;
    const QString db = pasta.filePath(QStringLiteral("Tabela.DB"));
    const QString mb = pasta.filePath(QStringLiteral("Tabela.MB"));
    const QByteArray entrada = Fuzz::bytes(dados, tamanho);
    const int registro = escreveTabela(db, entrada);
    QFile::remove(mb);
    const QByteArray blobs = entrada.mid(registro);
    if (!blobs.isEmpty()) {
        QFile arquivo(mb);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(blobs) != blobs.size())
            Fuzz::falha("could not write the blob file");
    }

    try {
        const LeitorParadox leitor(db, mb);
        if (leitor.registros() != 1)
            Fuzz::falha("the table does not have its one record");
        const QList<QVariant> valores = leitor.registro(0);
        if (valores.size() != leitor.campos().size())
            Fuzz::falha("a record gave a value count other than its field count");
        for (const QVariant &v : valores) {
            const qsizetype bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray().size()
                                    : v.typeId() == QMetaType::QString  ? v.toString().size()
                                                                        : 0;
            if (bytes > registro + blobs.size())
                Fuzz::falha("a value is larger than the files it was read from");
            converteParaCadaColuna(v);
        }
    } catch (const Erro &) {
        // A damaged value is reported by name; the import lists it and goes on.
    }
    return 0;
}
