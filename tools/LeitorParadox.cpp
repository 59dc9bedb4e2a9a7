#include "tools/LeitorParadox.h"

#include "common/CodePage1252.h"
#include "common/Erro.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTime>
#include <cstdlib>
#include <iconv.h>

extern "C" {
#include <paradox.h>
}

namespace {

// Julian day number of pxlib's day 0 (Paradox counts days from 1 January of year 1 as 1).
constexpr qint64 kDiaZero = 1721425;
constexpr int kDescritorBlob = 10;

void anotaErro(pxdoc_t *, int, const char *mensagem, void *dados)
{
    *static_cast<QString *>(dados) = QString::fromLocal8Bit(mensagem);
}

bool todoZero(const char *dados, int tamanho)
{
    for (int i = 0; i < tamanho; ++i) {
        if (dados[i] != 0)
            return false;
    }
    return true;
}

quint32 le32(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
           quint32(quint8(p[3])) << 24;
}

quint16 le16(const char *p)
{
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

// Pictures written by Delphi's graphic fields start with a small header of their own
// (count 1, type 0x0100, size of what follows); the picture itself comes after it.
QByteArray semCabecalhoGrafico(const QByteArray &dados)
{
    if (dados.size() > 8 && le16(dados.constData()) == 1 && le16(dados.constData() + 2) == 0x0100 &&
        le32(dados.constData() + 4) == quint32(dados.size() - 8))
        return dados.mid(8);
    return dados;
}

} // namespace

LeitorParadox::LeitorParadox(const QString &arquivoDb, const QString &arquivoMb)
    : m_arquivo(arquivoDb), m_ultimoErro(std::make_unique<QString>())
{
    // The blob file first: a failure here leaves nothing of pxlib's to release.
    if (!arquivoMb.isEmpty() && QFileInfo(arquivoMb).isFile()) {
        m_mb = std::make_unique<QFile>(arquivoMb);
        if (!m_mb->open(QIODevice::ReadOnly))
            throw Erro(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(arquivoMb), m_mb->errorString()));
    }
    m_doc = PX_new3(anotaErro, nullptr, nullptr, nullptr, m_ultimoErro.get());
    if (!m_doc)
        throw Erro(QStringLiteral("Não foi possível iniciar a leitura de %1").arg(arquivoDb));
    if (PX_open_file(m_doc, QFile::encodeName(arquivoDb).constData()) < 0) {
        const QString motivo = *m_ultimoErro;
        PX_delete(m_doc);
        m_doc = nullptr;
        throw Erro(QStringLiteral("Não foi possível ler a tabela %1: %2")
                       .arg(QDir::toNativeSeparators(arquivoDb), motivo));
    }
    const pxfield_t *campos = PX_get_fields(m_doc);
    for (int i = 0; i < PX_get_num_fields(m_doc); ++i)
        m_campos << Campo{QString::fromLatin1(campos[i].px_fname), campos[i].px_ftype,
                          campos[i].px_flen};
    m_paginaCodigo = m_doc->px_head->px_doscodepage;
}

LeitorParadox::~LeitorParadox()
{
    if (m_doc) {
        PX_close(m_doc);
        PX_delete(m_doc);
    }
}

int LeitorParadox::indice(const QString &nomeCampo) const
{
    for (int i = 0; i < m_campos.size(); ++i) {
        if (m_campos.at(i).nome.compare(nomeCampo, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int LeitorParadox::registros() const
{
    return PX_get_num_records(m_doc);
}

bool LeitorParadox::protegida() const
{
    return m_doc->px_head->px_encryption != 0;
}

bool LeitorParadox::senhaConfere(const QString &senha) const
{
    if (!protegida())
        return true;
    // pxlib keeps only the password's checksum; a scratch table protected with the given
    // password shows the checksum to compare with.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw Erro(QStringLiteral("Não foi possível criar uma pasta temporária"));
    QString erro;
    pxdoc_t *doc = PX_new3(anotaErro, nullptr, nullptr, nullptr, &erro);
    auto *campo = static_cast<pxfield_t *>(doc->malloc(doc, sizeof(pxfield_t), "campo"));
    campo->px_fname = PX_strdup(doc, "Senha");
    campo->px_ftype = pxfAlpha;
    campo->px_flen = 1;
    campo->px_fdc = 0;
    const QByteArray arquivo = QFile::encodeName(pasta.filePath(QStringLiteral("senha.db")));
    bool confere = false;
    if (PX_create_file(doc, campo, 1, arquivo.constData(), pxfFileTypNonIndexDB) == 0 &&
        PX_set_parameter(doc, "password", CodePage1252::encode(senha).constData()) == 0)
        // The checksum is 32 bits; pxlib widens the one it reads from a file with its sign.
        confere = quint32(doc->px_head->px_encryption) == quint32(m_doc->px_head->px_encryption);
    PX_close(doc);
    PX_delete(doc);
    return confere;
}

QString LeitorParadox::texto(const QByteArray &bytes) const
{
    if (m_paginaCodigo == 0 || m_paginaCodigo == 1252)
        return CodePage1252::decode(bytes);
    const QByteArray origem = QByteArrayLiteral("CP") + QByteArray::number(m_paginaCodigo);
    iconv_t conversor = iconv_open("UTF-8", origem.constData());
    if (conversor == iconv_t(-1))
        return CodePage1252::decode(bytes);
    QByteArray entrada = bytes;
    QByteArray saida(bytes.size() * 4 + 4, '\0');
    char *de = entrada.data();
    size_t restam = size_t(entrada.size());
    char *para = saida.data();
    size_t livres = size_t(saida.size());
    const size_t r = iconv(conversor, &de, &restam, &para, &livres);
    iconv_close(conversor);
    if (r == size_t(-1))
        return CodePage1252::decode(bytes);
    saida.truncate(saida.size() - qsizetype(livres));
    return QString::fromUtf8(saida);
}

QByteArray LeitorParadox::blob(const Campo &campo, const char *dados) const
{
    if (campo.tamanho < kDescritorBlob)
        throw Erro(QStringLiteral("o campo tem %1 bytes, menos que os %2 do descritor do blob")
                       .arg(campo.tamanho)
                       .arg(kDescritorBlob));
    const char *descritor = dados + campo.tamanho - kDescritorBlob;
    const quint32 posicao = le32(descritor);
    const quint32 tamanho = le32(descritor + 4);
    if (tamanho == 0)
        return {};
    // A blob that fits in the record lives there whole.
    if (tamanho <= quint32(campo.tamanho - kDescritorBlob))
        return QByteArray(dados, qsizetype(tamanho));
    if (!m_mb)
        throw Erro(QStringLiteral("o conteúdo está no arquivo de blobs (.MB), que não foi "
                                  "encontrado"));
    const qint64 bloco = qint64(posicao & 0xffffff00u);
    const int indice = int(posicao & 0xffu);
    if (!m_mb->seek(bloco))
        throw Erro(QStringLiteral("o arquivo de blobs não tem o bloco %1").arg(bloco));
    const QByteArray cabeca = m_mb->read(12 + 64 * 5);
    qint64 inicio = 0;
    if (indice == 0xff) {
        // A block of one blob: type 2, block count, length, modification number, data.
        if (cabeca.size() < 9 || cabeca.at(0) != 2 || le32(cabeca.constData() + 3) != tamanho)
            throw Erro(QStringLiteral("o bloco %1 do arquivo de blobs não confere").arg(bloco));
        inicio = bloco + 9;
    } else {
        // A block shared by small blobs: type 3 and an index of 64 five-byte entries.
        const int entrada = 12 + indice * 5;
        if (cabeca.size() < entrada + 5 || cabeca.at(0) != 3)
            throw Erro(QStringLiteral("o bloco %1 do arquivo de blobs não confere").arg(bloco));
        const char *e = cabeca.constData() + entrada;
        const quint32 pedacos = quint8(e[1]);
        const quint32 resto = quint8(e[4]);
        if (pedacos == 0 || (pedacos - 1) * 16 + (resto ? resto : 16) != tamanho)
            throw Erro(QStringLiteral("a entrada %1 do bloco %2 do arquivo de blobs não confere")
                           .arg(indice)
                           .arg(bloco));
        inicio = bloco + qint64(quint8(e[0])) * 16;
    }
    // The length comes from the damaged record as much as the rest: never read or set
    // memory aside for more than the file holds.
    if (inicio + qint64(tamanho) > m_mb->size() || !m_mb->seek(inicio))
        throw Erro(QStringLiteral("o arquivo de blobs termina antes do conteúdo"));
    const QByteArray conteudo = m_mb->read(tamanho);
    if (conteudo.size() != qsizetype(tamanho))
        throw Erro(QStringLiteral("o arquivo de blobs termina antes do conteúdo"));
    return conteudo;
}

// A timestamp's milliseconds from year 1 as a moment, up to the end of year 9999; anything
// else (a damaged record, not a number) is no moment.
QDateTime LeitorParadox::momentoDeMs(double ms)
{
    constexpr double kLimiteMs = 3652059.0 * 86400000.0;
    if (!(ms >= 0 && ms < kLimiteMs))
        throw Erro(QStringLiteral("data e hora fora do intervalo (%1)").arg(ms));
    const qint64 total = qint64(ms);
    const qint64 diaMs = 86400000;
    return QDateTime(QDate::fromJulianDay(total / diaMs + kDiaZero),
                     QTime::fromMSecsSinceStartOfDay(int(total % diaMs)));
}

QVariant LeitorParadox::valorDeBlob(const Campo &campo, const char *dados) const
{
    if (campo.tipo == pxfMemoBLOb || campo.tipo == pxfFmtMemoBLOb) {
        const QByteArray bytes = blob(campo, dados);
        return bytes.isEmpty() ? QVariant() : QVariant(texto(bytes));
    }
    const QByteArray bytes =
        campo.tipo == pxfGraphic ? semCabecalhoGrafico(blob(campo, dados)) : blob(campo, dados);
    return bytes.isEmpty() ? QVariant() : QVariant(bytes);
}

QVariant LeitorParadox::valor(const Campo &campo, const char *dados) const
{
    // Paradox stores an empty field as all zero bytes, for every type.
    if (todoZero(dados, campo.tamanho))
        return {};
    char *d = const_cast<char *>(dados);
    switch (campo.tipo) {
    case pxfAlpha:
        return texto(QByteArray(dados, qsizetype(qstrnlen(dados, uint(campo.tamanho)))));
    case pxfDate: {
        long dias = 0;
        PX_get_data_long(m_doc, d, campo.tamanho, &dias);
        return QDate::fromJulianDay(dias + kDiaZero);
    }
    case pxfTime: {
        long ms = 0;
        PX_get_data_long(m_doc, d, campo.tamanho, &ms);
        return QTime::fromMSecsSinceStartOfDay(int(ms));
    }
    case pxfTimestamp: {
        double ms = 0;
        PX_get_data_double(m_doc, d, campo.tamanho, &ms);
        return momentoDeMs(ms);
    }
    case pxfShort: {
        short int n = 0;
        PX_get_data_short(m_doc, d, campo.tamanho, &n);
        return qint64(n);
    }
    case pxfLong:
    case pxfAutoInc: {
        long n = 0;
        PX_get_data_long(m_doc, d, campo.tamanho, &n);
        return qint64(n);
    }
    case pxfNumber:
    case pxfCurrency: {
        double n = 0;
        PX_get_data_double(m_doc, d, campo.tamanho, &n);
        return n;
    }
    case pxfLogical: {
        char b = 0;
        PX_get_data_byte(m_doc, d, campo.tamanho, &b);
        return b != 0;
    }
    case pxfBCD: {
        char *numero = nullptr;
        if (PX_get_data_bcd(m_doc, reinterpret_cast<unsigned char *>(d), campo.tamanho, &numero) <=
                0 ||
            !numero)
            return {};
        const double n = QString::fromLatin1(numero).toDouble();
        m_doc->free(m_doc, numero);
        return n;
    }
    case pxfBytes:
        return QByteArray(dados, campo.tamanho);
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
    case pxfGraphic:
    case pxfBLOb:
    case pxfOLE:
        return valorDeBlob(campo, dados);
    default:
        throw Erro(QStringLiteral("tipo de campo Paradox desconhecido (%1)").arg(campo.tipo));
    }
}

QList<QVariant> LeitorParadox::registro(int numero) const
{
    QByteArray dados(PX_get_recordsize(m_doc), '\0');
    if (!PX_get_record(m_doc, numero, dados.data()))
        throw Erro(QStringLiteral("não foi possível ler o registro: %1").arg(*m_ultimoErro));
    QList<QVariant> valores;
    int deslocamento = 0;
    for (const Campo &campo : m_campos) {
        try {
            valores << valor(campo, dados.constData() + deslocamento);
        } catch (const Erro &e) {
            throw Erro(QStringLiteral("campo %1: %2").arg(campo.nome, e.mensagem()));
        }
        deslocamento += campo.tamanho;
    }
    return valores;
}

QString LeitorParadox::descricaoTipo(const Campo &campo)
{
    switch (campo.tipo) {
    case pxfAlpha:
        return QStringLiteral("alfa %1").arg(campo.tamanho);
    case pxfDate:
        return QStringLiteral("data");
    case pxfTime:
        return QStringLiteral("hora");
    case pxfTimestamp:
        return QStringLiteral("data e hora");
    case pxfShort:
    case pxfLong:
        return QStringLiteral("inteiro");
    case pxfAutoInc:
        return QStringLiteral("autoincremento");
    case pxfNumber:
        return QStringLiteral("número");
    case pxfCurrency:
        return QStringLiteral("moeda");
    case pxfLogical:
        return QStringLiteral("lógico");
    case pxfBCD:
        return QStringLiteral("BCD");
    case pxfGraphic:
        return QStringLiteral("gráfico");
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
        return QStringLiteral("memo");
    default:
        return QStringLiteral("blob");
    }
}
