#include "common/RegistroVersao.h"

#include <QtEndian>

namespace {

constexpr char kMarcador[] = "PONTOVER";
constexpr qsizetype kTamanhoMarcador = sizeof(kMarcador) - 1;
constexpr quint32 kVersaoFormato = 1;
constexpr qsizetype kTamanhoCabecalho = kTamanhoMarcador + 4 + 4;

void escreve16(QByteArray &saida, quint16 valor)
{
    char bytes[2];
    qToLittleEndian(valor, bytes);
    saida.append(bytes, 2);
}

void escreve32(QByteArray &saida, quint32 valor)
{
    char bytes[4];
    qToLittleEndian(valor, bytes);
    saida.append(bytes, 4);
}

void escreveTexto(QByteArray &saida, const QString &texto)
{
    const QByteArray utf8 = texto.toUtf8();
    escreve32(saida, quint32(utf8.size()));
    saida.append(utf8);
}

// Reads forward through the data; every read checks that the bytes are there, and once one
// fails the cursor stays failed.
class Cursor
{
public:
    explicit Cursor(QByteArrayView dados) : m_dados(dados) {}

    bool ok() const { return m_ok; }
    qsizetype posicao() const { return m_posicao; }

    QByteArrayView bytes(qsizetype quantos)
    {
        if (!m_ok || quantos < 0 || quantos > m_dados.size() - m_posicao) {
            m_ok = false;
            return {};
        }
        const QByteArrayView parte = m_dados.sliced(m_posicao, quantos);
        m_posicao += quantos;
        return parte;
    }

    quint16 u16()
    {
        const QByteArrayView b = bytes(2);
        return m_ok ? qFromLittleEndian<quint16>(b.data()) : 0;
    }

    quint32 u32()
    {
        const QByteArrayView b = bytes(4);
        return m_ok ? qFromLittleEndian<quint32>(b.data()) : 0;
    }

    QString texto()
    {
        // On a 32-bit machine a length past qsizetype's range turns negative, which bytes()
        // refuses like any other length that is not there.
        const QByteArrayView b = bytes(qsizetype(u32()));
        return m_ok ? QString::fromUtf8(b) : QString();
    }

private:
    QByteArrayView m_dados;
    qsizetype m_posicao = 0;
    bool m_ok = true;
};

} // namespace

QByteArray SerializaRegistroVersao(const RegistroVersao &registro)
{
    QByteArray saida(kMarcador, kTamanhoMarcador);
    escreve32(saida, kVersaoFormato);
    escreve32(saida, 0); // the length, filled in at the end
    for (quint32 palavra : registro.fixo)
        escreve32(saida, palavra);
    escreve32(saida, quint32(registro.traducoes.size()));
    for (const TraducaoVersao &traducao : registro.traducoes) {
        escreve16(saida, traducao.idioma);
        escreve16(saida, traducao.paginaCodigo);
        escreve32(saida, quint32(traducao.textos.size()));
        for (const auto &[chave, valor] : traducao.textos) {
            escreveTexto(saida, chave);
            escreveTexto(saida, valor);
        }
    }
    qToLittleEndian(quint32(saida.size()), saida.data() + kTamanhoMarcador + 4);
    return saida;
}

std::optional<RegistroVersao> AnalisaRegistroVersao(QByteArrayView dados)
{
    Cursor cabecalho(dados);
    if (cabecalho.bytes(kTamanhoMarcador) != QByteArrayView(kMarcador, kTamanhoMarcador))
        return std::nullopt;
    if (cabecalho.u32() != kVersaoFormato)
        return std::nullopt;
    const quint32 tamanho = cabecalho.u32();
    if (!cabecalho.ok() || tamanho < quint32(kTamanhoCabecalho) || tamanho > quint32(dados.size()))
        return std::nullopt;

    // From here on only the record's own bytes are read, so that a translation running past
    // the declared length fails instead of reading into the padding.
    Cursor cursor(dados.first(qsizetype(tamanho)));
    cursor.bytes(kTamanhoCabecalho);
    RegistroVersao registro;
    for (quint32 &palavra : registro.fixo)
        palavra = cursor.u32();
    if (registro.fixo[0] != kAssinaturaRegistroVersao)
        return std::nullopt;
    const quint32 traducoes = cursor.u32();
    for (quint32 t = 0; t < traducoes && cursor.ok(); ++t) {
        TraducaoVersao traducao;
        traducao.idioma = cursor.u16();
        traducao.paginaCodigo = cursor.u16();
        const quint32 textos = cursor.u32();
        // No reserve() from the counts: they are not trusted until their bytes have been read.
        for (quint32 i = 0; i < textos && cursor.ok(); ++i) {
            QString chave = cursor.texto();
            QString valor = cursor.texto();
            traducao.textos.append({std::move(chave), std::move(valor)});
        }
        registro.traducoes.append(std::move(traducao));
    }
    if (!cursor.ok() || cursor.posicao() != qsizetype(tamanho))
        return std::nullopt;
    return registro;
}

QString NomeTraducao(quint16 idioma, quint16 paginaCodigo)
{
    return QString::asprintf("%04X%04X", unsigned(idioma), unsigned(paginaCodigo));
}
