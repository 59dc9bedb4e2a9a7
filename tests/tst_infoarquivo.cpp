#include "common/InfoArquivo.h"
#include "common/RegistroVersao.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <functional>

namespace {

const QStringList kChaves = {QStringLiteral("Comments"),        QStringLiteral("CompanyName"),
                             QStringLiteral("FileDescription"), QStringLiteral("FileVersion"),
                             QStringLiteral("InternalName"),    QStringLiteral("LegalCopyright"),
                             QStringLiteral("LegalTrademarks"), QStringLiteral("OriginalFilename"),
                             QStringLiteral("PrivateBuild"),    QStringLiteral("ProductName"),
                             QStringLiteral("ProductVersion"),  QStringLiteral("SpecialBuild")};

// The twelve texts of a record, in the order of kChaves.
QStringList textos(const TDWFileInfo &info)
{
    return {info.Comments,     info.CompanyName,    info.FileDescription, info.FileVersion,
            info.InternalName, info.LegalCopyright, info.LegalTrademarks, info.OriginalFilename,
            info.PrivateBuild, info.ProductName,    info.ProductVersion,  info.SpecialBuild};
}

bool vazio(const TDWFileInfo &info)
{
    const std::array<quint32, 13> zeros{};
    return info.FixedInfo == zeros && info.Language == 0 && info.CodePage == 0 &&
           textos(info) == QStringList(kChaves.size(), QString());
}

constexpr std::array<quint32, 13> kFixo = {
    0xFEEF04BD, 0x00010000, 0x00020003, 0x00040005, 0x00060007, 0x00080009, 0x3F,
    0x1,        0x40004,    0x2,        0x3,        0x11,       0x22};

// Every key with a value of its own, so that a text stored in the wrong field shows.
TraducaoVersao traducaoCompleta(quint16 idioma = 0x0416, quint16 paginaCodigo = 0x04E4)
{
    TraducaoVersao t{idioma, paginaCodigo, {}};
    for (const QString &chave : kChaves)
        t.textos.append({chave, QStringLiteral("valor de %1 — ção ©").arg(chave)});
    return t;
}

QStringList valoresCompletos()
{
    QStringList valores;
    for (const QString &chave : kChaves)
        valores.append(QStringLiteral("valor de %1 — ção ©").arg(chave));
    return valores;
}

RegistroVersao registroCompleto()
{
    return {kFixo, {traducaoCompleta()}};
}

// A minimal ELF file: header, section contents, section-name table, section table.
struct Elf
{
    bool elf64 = true;
    bool bigEndian = false;

    int tamanhoCabecalho() const { return elf64 ? 64 : 52; }
    int tamanhoEntrada() const { return elf64 ? 64 : 40; }

    template <typename T> void poe(QByteArray &b, qsizetype pos, T valor) const
    {
        if (bigEndian)
            qToBigEndian(valor, b.data() + pos);
        else
            qToLittleEndian(valor, b.data() + pos);
    }
    void poeEndereco(QByteArray &b, qsizetype pos, quint64 valor) const
    {
        if (elf64)
            poe<quint64>(b, pos, valor);
        else
            poe<quint32>(b, pos, quint32(valor));
    }

    struct Secao
    {
        QByteArray nome;
        QByteArray conteudo;
        quint32 tipo = 1; // PROGBITS
    };

    QByteArray monta(const QList<Secao> &secoes) const
    {
        QByteArray arquivo(tamanhoCabecalho(), '\0');
        QList<quint64> deslocamentos;
        for (const Secao &s : secoes) {
            deslocamentos.append(quint64(arquivo.size()));
            arquivo += s.conteudo;
        }
        const quint64 inicioNomes = quint64(arquivo.size());
        // The last section's name comes last in the name table.
        QByteArray nomes = QByteArray(1, '\0') + ".shstrtab" + '\0';
        const quint32 nomeTabelaNomes = 1;
        QList<quint32> posicoesNomes;
        for (const Secao &s : secoes) {
            posicoesNomes.append(quint32(nomes.size()));
            nomes += s.nome + '\0';
        }
        arquivo += nomes;
        while (arquivo.size() % 8)
            arquivo += '\0';

        const quint64 inicioTabela = quint64(arquivo.size());
        const int quantas = int(secoes.size()) + 2;
        arquivo += QByteArray(quantas * tamanhoEntrada(), '\0'); // entry 0 stays null
        const int palavra = elf64 ? 8 : 4;
        const auto entrada = [&](int i, quint32 nome, quint32 tipo, quint64 pos, quint64 tam) {
            const qsizetype e = qsizetype(inicioTabela) + i * tamanhoEntrada();
            poe<quint32>(arquivo, e, nome);
            poe<quint32>(arquivo, e + 4, tipo);
            poeEndereco(arquivo, e + 8 + 2 * palavra, pos);
            poeEndereco(arquivo, e + 8 + 3 * palavra, tam);
        };
        for (int i = 0; i < secoes.size(); ++i)
            entrada(i + 1, posicoesNomes[i], secoes[i].tipo, deslocamentos[i],
                    quint64(secoes[i].conteudo.size()));
        entrada(quantas - 1, nomeTabelaNomes, 3 /* STRTAB */, inicioNomes, quint64(nomes.size()));

        arquivo[0] = '\x7F';
        arquivo[1] = 'E';
        arquivo[2] = 'L';
        arquivo[3] = 'F';
        arquivo[4] = elf64 ? 2 : 1;
        arquivo[5] = bigEndian ? 2 : 1;
        arquivo[6] = 1;
        poe<quint16>(arquivo, 16, 2); // an executable
        poe<quint32>(arquivo, 20, 1);
        const qsizetype resto = elf64 ? 0x34 : 0x28;
        poeEndereco(arquivo, elf64 ? 0x28 : 0x20, inicioTabela);
        poe<quint16>(arquivo, resto, quint16(tamanhoCabecalho()));
        poe<quint16>(arquivo, resto + 6, quint16(tamanhoEntrada()));
        poe<quint16>(arquivo, resto + 8, quint16(quantas));
        poe<quint16>(arquivo, resto + 10, quint16(quantas - 1));
        return arquivo;
    }

    // A file whose record section holds these bytes, after an unrelated section.
    QByteArray comRegistro(const QByteArray &dados) const
    {
        return monta({{".text", QByteArray(24, '\x90')}, {kSecaoRegistroVersao, dados}});
    }

    // Where a field of section-table entry i lies.
    qsizetype inicioTabela(const QByteArray &arquivo) const
    {
        const char *p = arquivo.constData() + (elf64 ? 0x28 : 0x20);
        return qsizetype(
            elf64 ? (bigEndian ? qFromBigEndian<quint64>(p) : qFromLittleEndian<quint64>(p))
                  : (bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p)));
    }
};

using Alteracao = std::function<void(QByteArray &)>;

} // namespace

Q_DECLARE_METATYPE(Alteracao)

class TstInfoArquivo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_pasta;
    QString grava(const QByteArray &bytes, const QString &nome = QStringLiteral("arquivo"));

private Q_SLOTS:
    void initTestCase();
    void programaCarregaSeuRegistro();
    void leTodosOsCamposDoRegistro_data();
    void leTodosOsCamposDoRegistro();
    void chaveAusenteDaTextoVazio_data();
    void chaveAusenteDaTextoVazio();
    void soAPrimeiraTraducaoConta();
    void semTraducaoSoAParteFixa();
    void arquivoSemRegistro_data();
    void arquivoSemRegistro();
    void registroTruncadoEmQualquerPonto();
    void arquivoTruncadoEmQualquerPonto();
    void registroOuElfCorrompido_data();
    void registroOuElfCorrompido();
    void consultaDeTexto_data();
    void consultaDeTexto();
};

QString TstInfoArquivo::grava(const QByteArray &bytes, const QString &nome)
{
    const QString caminho = m_pasta.filePath(nome);
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(caminho));
    return caminho;
}

void TstInfoArquivo::initTestCase()
{
    QVERIFY(m_pasta.isValid());
}

void TstInfoArquivo::programaCarregaSeuRegistro()
{
    const TDWFileInfo info = ReadFileInfo(QStringLiteral(PONTO_EXECUTAVEL));
    const std::array<quint32, 13> fixo = {0xFEEF04BD,
                                          0x00010000,
                                          4 << 16 | 0,
                                          1 << 16 | 716,
                                          4 << 16 | 0,
                                          1 << 16 | 716,
                                          0x3F,
                                          0,
                                          0x40004,
                                          1,
                                          0,
                                          0,
                                          0};
    QCOMPARE(info.FixedInfo, fixo);
    QCOMPARE(info.Language, quint16(0x0416));
    QCOMPARE(info.CodePage, quint16(0x04E4));
    QCOMPARE(info.FileVersion, QStringLiteral("4.0.1.716"));
    QCOMPARE(info.ProductVersion, QStringLiteral("4.0.0"));
    QCOMPARE(info.FileDescription, QStringLiteral("Cronimar - Sistema Integrado de Pontos"));
    QCOMPARE(info.Comments,
             QStringLiteral("Parte integrante do Cronimar - Sistema Integrado de Pontos"));
    QCOMPARE(info.CompanyName, QStringLiteral("Cronimar Sistemas"));
    QCOMPARE(info.ProductName, QStringLiteral("Cronimar Ponto"));
    QCOMPARE(info.LegalCopyright,
             QStringLiteral("© 2026 Cronimar Sistemas. Todos os direitos reservados."));
    QVERIFY(!info.LegalTrademarks.isEmpty());
    QCOMPARE(info.InternalName, QStringLiteral("ponto"));
    QCOMPARE(info.OriginalFilename, QStringLiteral("ponto"));
    QCOMPARE(info.PrivateBuild, QString());
    QCOMPARE(info.SpecialBuild, QString());
}

void TstInfoArquivo::leTodosOsCamposDoRegistro_data()
{
    QTest::addColumn<bool>("elf64");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QByteArray>("preenchimento");
    QTest::newRow("64 bits, little-endian") << true << false << QByteArray();
    QTest::newRow("32 bits, little-endian") << false << false << QByteArray();
    QTest::newRow("64 bits, big-endian") << true << true << QByteArray();
    QTest::newRow("32 bits, big-endian") << false << true << QByteArray();
    QTest::newRow("section padded after the record") << true << false << QByteArray(13, '\0');
}

void TstInfoArquivo::leTodosOsCamposDoRegistro()
{
    QFETCH(bool, elf64);
    QFETCH(bool, bigEndian);
    QFETCH(QByteArray, preenchimento);
    const Elf elf{elf64, bigEndian};
    const TDWFileInfo info = ReadFileInfo(
        grava(elf.comRegistro(SerializaRegistroVersao(registroCompleto()) + preenchimento)));
    QCOMPARE(info.FixedInfo, kFixo);
    QCOMPARE(info.Language, quint16(0x0416));
    QCOMPARE(info.CodePage, quint16(0x04E4));
    QCOMPARE(textos(info), valoresCompletos());
}

void TstInfoArquivo::chaveAusenteDaTextoVazio_data()
{
    QTest::addColumn<QString>("chave");
    // The two texts that reach the screen: the rights line and the title band.
    QTest::newRow("sem LegalCopyright") << QStringLiteral("LegalCopyright");
    QTest::newRow("sem FileDescription") << QStringLiteral("FileDescription");
}

void TstInfoArquivo::chaveAusenteDaTextoVazio()
{
    QFETCH(QString, chave);
    RegistroVersao registro = registroCompleto();
    registro.traducoes[0].textos.removeIf([&](const auto &t) { return t.first == chave; });
    const TDWFileInfo info =
        ReadFileInfo(grava(Elf{}.comRegistro(SerializaRegistroVersao(registro))));

    QStringList esperados = valoresCompletos();
    esperados[kChaves.indexOf(chave)] = QString();
    QCOMPARE(textos(info), esperados);
    QCOMPARE(info.FixedInfo, kFixo);
}

void TstInfoArquivo::soAPrimeiraTraducaoConta()
{
    // The first translation holds one text; the full string block lies only under the second.
    TraducaoVersao primeira{
        0x0409, 0x04B0, {{QStringLiteral("FileDescription"), QStringLiteral("English")}}};
    const RegistroVersao registro{kFixo, {primeira, traducaoCompleta()}};
    const QByteArray dados = SerializaRegistroVersao(registro);
    const TDWFileInfo info = ReadFileInfo(grava(Elf{}.comRegistro(dados)));

    QCOMPARE(info.Language, quint16(0x0409));
    QCOMPARE(info.CodePage, quint16(0x04B0));
    QStringList esperados(kChaves.size(), QString());
    esperados[kChaves.indexOf(QStringLiteral("FileDescription"))] = QStringLiteral("English");
    QCOMPARE(textos(info), esperados);
    // The second block is there all the same: asked for by name, it answers.
    QCOMPARE(
        QueryFileInfoString(dados, QStringLiteral("041604E4"), QStringLiteral("LegalCopyright")),
        QStringLiteral("valor de LegalCopyright — ção ©"));
}

void TstInfoArquivo::semTraducaoSoAParteFixa()
{
    const TDWFileInfo info =
        ReadFileInfo(grava(Elf{}.comRegistro(SerializaRegistroVersao(RegistroVersao{kFixo, {}}))));
    QCOMPARE(info.FixedInfo, kFixo);
    QCOMPARE(info.Language, quint16(0));
    QCOMPARE(info.CodePage, quint16(0));
    QCOMPARE(textos(info), QStringList(kChaves.size(), QString()));
}

void TstInfoArquivo::arquivoSemRegistro_data()
{
    QTest::addColumn<QString>("caminho");
    const QByteArray registro = SerializaRegistroVersao(registroCompleto());
    QTest::newRow("missing file") << m_pasta.filePath(QStringLiteral("nao-existe"));
    QTest::newRow("folder") << m_pasta.path();
    QTest::newRow("empty file") << grava({}, QStringLiteral("vazio"));
    QTest::newRow("text file") << grava("FileVersion=4.0.1.716\n", QStringLiteral("texto.txt"));
    QTest::newRow("bare record, no ELF around it") << grava(registro, QStringLiteral("solto"));
    QTest::newRow("program built without a record") << QCoreApplication::applicationFilePath();
    QTest::newRow("ELF without the section")
        << grava(Elf{}.monta({{".data", registro}}), QStringLiteral("outra-secao"));
    QTest::newRow("section named with a longer name")
        << grava(Elf{}.monta({{QByteArray(kSecaoRegistroVersao) + "2", registro}}),
                 QStringLiteral("nome-longo"));
    QTest::newRow("section keeps no bytes in the file") << grava(
        Elf{}.monta({{kSecaoRegistroVersao, registro, 8 /* NOBITS */}}), QStringLiteral("nobits"));
}

void TstInfoArquivo::arquivoSemRegistro()
{
    QFETCH(QString, caminho);
    QVERIFY(vazio(ReadFileInfo(caminho)));
}

void TstInfoArquivo::registroTruncadoEmQualquerPonto()
{
    const QByteArray registro = SerializaRegistroVersao(registroCompleto());
    const QString caminho = m_pasta.filePath(QStringLiteral("truncado"));
    for (qsizetype n = 0; n < registro.size(); ++n) {
        const QByteArray parte = registro.first(n);
        QVERIFY2(!AnalisaRegistroVersao(parte), qPrintable(QString::number(n)));
        QVERIFY2(QueryFileInfoString(parte, QStringLiteral("041604E4"), QStringLiteral("Comments"))
                     .isEmpty(),
                 qPrintable(QString::number(n)));
        grava(Elf{}.comRegistro(parte), QStringLiteral("truncado"));
        QVERIFY2(vazio(ReadFileInfo(caminho)), qPrintable(QString::number(n)));
    }
}

void TstInfoArquivo::arquivoTruncadoEmQualquerPonto()
{
    const QByteArray arquivo = Elf{}.comRegistro(SerializaRegistroVersao(registroCompleto()));
    const QString caminho = m_pasta.filePath(QStringLiteral("cortado"));
    QCOMPARE(textos(ReadFileInfo(grava(arquivo, QStringLiteral("cortado")))), valoresCompletos());
    for (qsizetype n = 0; n < arquivo.size(); ++n) {
        grava(arquivo.first(n), QStringLiteral("cortado"));
        QVERIFY2(vazio(ReadFileInfo(caminho)), qPrintable(QString::number(n)));
    }
}

void TstInfoArquivo::registroOuElfCorrompido_data()
{
    QTest::addColumn<Alteracao>("noRegistro");
    QTest::addColumn<Alteracao>("noArquivo");
    const Alteracao nada = [](QByteArray &) {};
    const auto palavra = [](qsizetype pos, quint32 valor) {
        return Alteracao([=](QByteArray &b) { qToLittleEndian(valor, b.data() + pos); });
    };
    // Record layout: marker 0, format 8, length 12, fixed part 16, translations 68, then the
    // first translation: language 72, code page 74, texts 76, first key length 80.
    QTest::newRow("marker") << Alteracao([](QByteArray &b) { b[0] = 'p'; }) << nada;
    QTest::newRow("format version") << palavra(8, 2) << nada;
    QTest::newRow("signature") << palavra(16, 0xFEEF04BC) << nada;
    QTest::newRow("length past the data")
        << Alteracao([](QByteArray &b) { qToLittleEndian(quint32(b.size() + 1), b.data() + 12); })
        << nada;
    QTest::newRow("length short of the translations")
        << Alteracao([](QByteArray &b) { qToLittleEndian(quint32(b.size() - 1), b.data() + 12); })
        << nada;
    QTest::newRow("length beyond the translations") << Alteracao([](QByteArray &b) {
        b += 'x';
        qToLittleEndian(quint32(b.size()), b.data() + 12);
    }) << nada;
    QTest::newRow("length below the header") << palavra(12, 4) << nada;
    QTest::newRow("one translation too many") << palavra(68, 2) << nada;
    QTest::newRow("huge translation count") << palavra(68, 0xFFFFFFFF) << nada;
    QTest::newRow("huge text count") << palavra(76, 0xFFFFFFFF) << nada;
    QTest::newRow("huge key length") << palavra(80, 0xFFFFFFFF) << nada;
    QTest::newRow("key length one too long") << Alteracao([](QByteArray &b) {
        const quint32 n = qFromLittleEndian<quint32>(b.constData() + 80);
        qToLittleEndian(n + 1, b.data() + 80);
    }) << nada;

    // ELF damage, on a file with a good record in section 2 of 4 (0 null, 1 .text, 2 the
    // record, 3 the names). Offsets of a 64-bit section entry: name 0, type 4, offset 24, size 32.
    const Elf elf;
    const auto entrada = [elf](int secao, qsizetype campo, quint64 valor, bool largo) {
        return Alteracao([=](QByteArray &b) {
            const qsizetype pos = elf.inicioTabela(b) + secao * elf.tamanhoEntrada() + campo;
            if (largo)
                qToLittleEndian(valor, b.data() + pos);
            else
                qToLittleEndian(quint32(valor), b.data() + pos);
        });
    };
    const auto cabecalho16 = [](qsizetype pos, quint16 valor) {
        return Alteracao([=](QByteArray &b) { qToLittleEndian(valor, b.data() + pos); });
    };
    QTest::newRow("ELF class") << nada << Alteracao([](QByteArray &b) { b[4] = 3; });
    QTest::newRow("ELF byte order") << nada << Alteracao([](QByteArray &b) { b[5] = 0; });
    QTest::newRow("section table past the end")
        << nada
        << Alteracao([](QByteArray &b) { qToLittleEndian(quint64(b.size()), b.data() + 0x28); });
    QTest::newRow("section table offset huge")
        << nada
        << Alteracao([](QByteArray &b) { qToLittleEndian(~quint64(0) - 8, b.data() + 0x28); });
    QTest::newRow("section entries too small") << nada << cabecalho16(0x3A, 32);
    QTest::newRow("one section too many") << nada << cabecalho16(0x3C, 5);
    QTest::newRow("name table index out of range") << nada << cabecalho16(0x3E, 4);
    QTest::newRow("count in section 0, section 0 empty") << nada << cabecalho16(0x3C, 0);
    QTest::newRow("record section past the end") << nada << entrada(2, 24, 1 << 30, true);
    QTest::newRow("record section size past the end") << nada << entrada(2, 32, 1 << 30, true);
    QTest::newRow("record section offset + size overflow")
        << nada << entrada(2, 32, ~quint64(0) - 16, true);
    QTest::newRow("record section over the size limit")
        << nada << entrada(2, 32, quint64(kTamanhoMaximoRegistroVersao) + 1, true);
    QTest::newRow("record name outside the name table") << nada << entrada(2, 0, 1 << 20, false);
    QTest::newRow("name table size past the end") << nada << entrada(3, 32, 1 << 30, true);
    // The record's name is the table's last: one byte less and it loses its terminating zero.
    QTest::newRow("name table unterminated") << nada << Alteracao([elf](QByteArray &b) {
        const qsizetype pos = elf.inicioTabela(b) + 3 * elf.tamanhoEntrada() + 32;
        qToLittleEndian(qFromLittleEndian<quint64>(b.constData() + pos) - 1, b.data() + pos);
    });
}

void TstInfoArquivo::registroOuElfCorrompido()
{
    QFETCH(Alteracao, noRegistro);
    QFETCH(Alteracao, noArquivo);
    const QByteArray original = SerializaRegistroVersao(registroCompleto());
    QByteArray registro = original;
    noRegistro(registro);
    if (registro != original)
        QVERIFY(!AnalisaRegistroVersao(registro));
    QByteArray arquivo = Elf{}.comRegistro(registro);
    noArquivo(arquivo);
    QVERIFY(vazio(ReadFileInfo(grava(arquivo))));
}

void TstInfoArquivo::consultaDeTexto_data()
{
    QTest::addColumn<QByteArray>("dados");
    QTest::addColumn<QString>("traducao");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("esperado");
    const QByteArray dados = SerializaRegistroVersao(registroCompleto());
    const QString copyright = QStringLiteral("valor de LegalCopyright — ção ©");
    QTest::newRow("found") << dados << QStringLiteral("041604E4")
                           << QStringLiteral("LegalCopyright") << copyright;
    QTest::newRow("translation in lower case")
        << dados << QStringLiteral("041604e4") << QStringLiteral("LegalCopyright") << copyright;
    QTest::newRow("other translation")
        << dados << QStringLiteral("040904B0") << QStringLiteral("LegalCopyright") << QString();
    QTest::newRow("key not there")
        << dados << QStringLiteral("041604E4") << QStringLiteral("Autor") << QString();
    QTest::newRow("key in another case")
        << dados << QStringLiteral("041604E4") << QStringLiteral("legalcopyright") << QString();
    QTest::newRow("empty translation text")
        << dados << QString() << QStringLiteral("LegalCopyright") << QString();
    QTest::newRow("no data") << QByteArray() << QStringLiteral("041604E4")
                             << QStringLiteral("LegalCopyright") << QString();
    QTest::newRow("not a record") << QByteArray("PONTOVER garbage") << QStringLiteral("041604E4")
                                  << QStringLiteral("LegalCopyright") << QString();
}

void TstInfoArquivo::consultaDeTexto()
{
    QFETCH(QByteArray, dados);
    QFETCH(QString, traducao);
    QFETCH(QString, chave);
    QFETCH(QString, esperado);
    QCOMPARE(QueryFileInfoString(dados, traducao, chave), esperado);
}

QTEST_GUILESS_MAIN(TstInfoArquivo)
#include "tst_infoarquivo.moc"
