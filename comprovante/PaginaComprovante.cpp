#include "comprovante/PaginaComprovante.h"

#include "common/Erro.h"
#include "regras/LeiauteAfd.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>
#include <functional>

namespace PaginaComprovante {
namespace {

constexpr double kMmPorPolegada = 25.4;
// The PDF's resolution: fine enough that the letters' sizes come out as computed.
constexpr int kResolucaoPdf = 600;

double pixelsPorMm(const QPaintDevice &dispositivo)
{
    return dispositivo.logicalDpiY() / kMmPorPolegada;
}

// The monospaced font at the smallest pixel size whose capital letters reach the minimum
// height on the device: in a monospaced font every character takes the same width, so the
// characters a centimetre holds follow from one advance.
QFont fonte(QPaintDevice &dispositivo, bool negrito = false)
{
    QFont f(QStringLiteral("Liberation Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setBold(negrito);
    constexpr int kReferencia = 1000;
    f.setPixelSize(kReferencia);
    const double maiuscula = QFontMetricsF(f, &dispositivo).capHeight();
    const double alvo = kAlturaMinimaMm * pixelsPorMm(dispositivo);
    int tamanho = std::max(1, int(std::ceil(kReferencia * alvo / maiuscula)));
    f.setPixelSize(tamanho);
    // Rounding in the font engine may leave the letters a hair short: one pixel more then.
    while (QFontMetricsF(f, &dispositivo).capHeight() < alvo)
        f.setPixelSize(++tamanho);
    return f;
}

QString formataDocumento(const QString &documento)
{
    if (documento.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(documento.left(2), documento.mid(2, 3), documento.mid(5, 3), documento.mid(8, 4),
                 documento.mid(12));
    if (documento.size() == 11)
        return QStringLiteral("%1.%2.%3-%4")
            .arg(documento.left(3), documento.mid(3, 3), documento.mid(6, 3), documento.mid(9));
    return documento;
}

// The words of a text in lines of at most `colunas` characters; a word longer than a line
// is cut where the line ends.
QStringList quebra(const QString &texto, int colunas)
{
    QStringList resultado;
    QString linha;
    for (QString palavra : texto.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!linha.isEmpty() && linha.size() + 1 + palavra.size() <= colunas) {
            linha += QLatin1Char(' ') + palavra;
            continue;
        }
        if (!linha.isEmpty())
            resultado << linha;
        while (palavra.size() > colunas) {
            resultado << palavra.left(colunas);
            palavra = palavra.mid(colunas);
        }
        linha = palavra;
    }
    if (!linha.isEmpty())
        resultado << linha;
    return resultado;
}

QString ouNaoInformado(const QString &valor)
{
    return valor.trimmed().isEmpty() ? QStringLiteral("não informado") : valor.trimmed();
}

// Lays the lines out on the painter's device from `topo` (lines already wrapped to the width);
// calls `novaPagina` when the next line would pass `fundo`, and goes on at the top it returns.
void desenha(QPainter &p, QPaintDevice &dispositivo, const QList<Linha> &texto, double esquerda,
             double topo, double fundo, const std::function<double()> &novaPagina)
{
    const QFont normal = fonte(dispositivo);
    const QFont negrito = fonte(dispositivo, true);
    const QFontMetricsF fm(normal, &dispositivo);
    p.setPen(Qt::black);
    double y = topo;
    bool depoisDoTitulo = false;
    for (const Linha &linha : texto) {
        // A blank half line between the title and the fields.
        if (!linha.titulo && !depoisDoTitulo) {
            y += fm.lineSpacing() / 2;
            depoisDoTitulo = true;
        }
        if (y + fm.lineSpacing() > fundo && y > topo)
            y = novaPagina();
        p.setFont(linha.titulo ? negrito : normal);
        p.drawText(QPointF(esquerda, y + fm.ascent()), linha.texto);
        y += fm.lineSpacing();
    }
}

} // namespace

QList<Linha> linhas(const ConteudoComprovante &c, int colunas)
{
    colunas = std::max(colunas, 8);
    QList<Linha> resultado;
    for (const QString &l : quebra(kTitulo, colunas))
        resultado << Linha{l, true};
    const QString documento =
        c.tipoEmpregador == QLatin1String("2") ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
    const QList<QPair<QString, QString>> campos = {
        {QStringLiteral("NSR"), LeiauteAfd::numero(c.nsr, 9)},
        {QStringLiteral("Empregador"), c.razaoSocial.trimmed()},
        {documento, formataDocumento(c.documento.trimmed())},
        {QStringLiteral("CNO/CAEPF"), ouNaoInformado(c.cno)},
        {QStringLiteral("Local de trabalho"), ouNaoInformado(c.local)},
        {QStringLiteral("Trabalhador"), c.nome.trimmed()},
        {QStringLiteral("CPF"), formataDocumento(c.cpf)},
        {QStringLiteral("Data e hora"), c.momento.toString(QStringLiteral("dd/MM/yyyy hh:mm"))},
        {QStringLiteral("Registro INPI"), c.registroInpi.trimmed()},
    };
    for (const auto &[rotulo, valor] : campos) {
        for (const QString &l : quebra(rotulo + QStringLiteral(": ") + valor, colunas))
            resultado << Linha{l};
    }
    // The hash goes on lines of its own, cut at the line's width: 64 digits read in order.
    resultado << Linha{QStringLiteral("Hash SHA-256:")};
    for (const QString &l : quebra(c.hash, colunas))
        resultado << Linha{l};
    return resultado;
}

Medidas medidas(QPaintDevice &dispositivo, double larguraMm)
{
    const QFont f = fonte(dispositivo);
    const QFontMetricsF fm(f, &dispositivo);
    const double porMm = pixelsPorMm(dispositivo);
    // Horizontal sizes in the device's horizontal pixels.
    const double avancoMm =
        fm.horizontalAdvance(QLatin1Char('M')) / (dispositivo.logicalDpiX() / kMmPorPolegada);
    Medidas m;
    m.alturaMaiusculaMm = fm.capHeight() / porMm;
    m.caracteresPorCm = 10.0 / avancoMm;
    m.colunas = int(std::floor(larguraMm / avancoMm));
    return m;
}

QByteArray pdf(const ConteudoComprovante &c)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter escritor(&buffer);
    escritor.setResolution(kResolucaoPdf);
    escritor.setCreator(QStringLiteral("Ponto"));
    escritor.setTitle(kTitulo);

    const double larguraUtil = kLarguraPdfMm - 2 * kMargemMm;
    const Medidas m = medidas(escritor, larguraUtil);
    const QList<Linha> texto = linhas(c, m.colunas);
    const double porMm = pixelsPorMm(escritor);
    const double espacoMm = QFontMetricsF(fonte(escritor), &escritor).lineSpacing() / porMm;
    const double alturaMm = 2 * kMargemMm + (texto.size() + 0.5) * espacoMm;
    escritor.setPageSize(QPageSize(QSizeF(kLarguraPdfMm, alturaMm), QPageSize::Millimeter,
                                   QString(), QPageSize::ExactMatch));
    escritor.setPageMargins(QMarginsF(0, 0, 0, 0));

    QPainter p;
    if (!p.begin(&escritor))
        throw Erro(QStringLiteral("Não foi possível desenhar o comprovante em PDF"));
    desenha(p, escritor, texto, kMargemMm * porMm, kMargemMm * porMm,
            (alturaMm - kMargemMm) * porMm, [] { return 0.0; });
    p.end();
    return bytes;
}

void imprime(const ConteudoComprovante &c, QPrinter &impressora)
{
    const QRectF area = impressora.pageLayout().paintRectPixels(impressora.resolution());
    const double porMmX = impressora.logicalDpiX() / kMmPorPolegada;
    const Medidas m = medidas(impressora, area.width() / porMmX);
    const QList<Linha> texto = linhas(c, m.colunas);
    QPainter p;
    if (!p.begin(&impressora))
        throw Erro(QStringLiteral("Não foi possível imprimir o comprovante na impressora %1")
                       .arg(impressora.printerName()));
    // The painter's origin is the paint rectangle's corner.
    desenha(p, impressora, texto, 0, 0, area.height(), [&] {
        impressora.newPage();
        return 0.0;
    });
    if (!p.end())
        throw Erro(QStringLiteral("A impressora %1 não aceitou o comprovante")
                       .arg(impressora.printerName()));
}

} // namespace PaginaComprovante
