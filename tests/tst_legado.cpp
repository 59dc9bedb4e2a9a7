#include "common/CodePage1252.h"
#include "common/Erro.h"
#include "common/Funcoes.h"
#include "data/BancoDados.h"
#include "data/Esquema.h"
#include "data/SenhaTabelas.h"
#include "tests/apoio/ExecutaAdmin.h"
#include "tests/apoio/FixtureBackend.h"
#include "tests/apoio/FixtureTerminal.h"
#include "tests/apoio/Linhas.h"
#include "tools/ConverteValor.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

extern "C" {
#include <paradox.h>
}

namespace {

using Resultado = ResultadoAdmin;

// A picture as PNG bytes; `ruido` makes it large (it then needs blocks of its own in the
// blob file), a 1x1 picture is small enough to live in the record itself.
QByteArray png(int lado, bool ruido, QRgb cor)
{
    QImage imagem(lado, lado, QImage::Format_RGB32);
    imagem.fill(cor);
    if (ruido) {
        QRandomGenerator gerador(7);
        for (int y = 0; y < lado; ++y)
            for (int x = 0; x < lado; ++x)
                imagem.setPixel(x, y, gerador.generate());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

// Delphi's graphic fields keep a small header before the picture.
QByteArray comCabecalhoGrafico(const QByteArray &imagem)
{
    QByteArray b;
    b.append(char(1)).append(char(0)).append(char(0)).append(char(1));
    const quint32 n = quint32(imagem.size());
    for (int i = 0; i < 4; ++i)
        b.append(char((n >> (8 * i)) & 0xff));
    return b + imagem;
}

// An old table written with pxlib's writer: columns as the old programs declared them,
// values given by column name (absent or null: the empty value).
struct ColunaParadox
{
    QString nome;
    char tipo;
    int tamanho;
};

void escreveTabela(const QString &arquivo, const QList<ColunaParadox> &colunas,
                   const QList<QVariantMap> &linhas, const QString &senha = {})
{
    pxdoc_t *d = PX_new();
    auto *campos = static_cast<pxfield_t *>(d->malloc(d, sizeof(pxfield_t) * colunas.size(), "c"));
    for (int i = 0; i < colunas.size(); ++i) {
        campos[i].px_fname = PX_strdup(d, colunas.at(i).nome.toLatin1().constData());
        campos[i].px_ftype = colunas.at(i).tipo;
        campos[i].px_flen = colunas.at(i).tamanho;
        campos[i].px_fdc = 0;
    }
    const QByteArray nome = QFile::encodeName(arquivo);
    QVERIFY(PX_create_file(d, campos, int(colunas.size()), nome.constData(),
                           pxfFileTypNonIndexDB) == 0);
    PX_set_value(d, "codepage", 1252);
    if (!senha.isEmpty())
        PX_set_parameter(d, "password", senha.toLatin1().constData());
    QByteArray mb = nome;
    mb.chop(2);
    mb += "MB";
    PX_set_blob_file(d, mb.constData());
    QByteArray registro(PX_get_recordsize(d), '\0');
    for (const QVariantMap &linha : linhas) {
        registro.fill('\0');
        char *p = registro.data();
        for (const ColunaParadox &c : colunas) {
            const QVariant v = linha.value(c.nome);
            if (v.isValid() && !v.isNull()) {
                switch (c.tipo) {
                case pxfAlpha: {
                    QByteArray texto = CodePage1252::encode(v.toString());
                    PX_put_data_alpha(d, p, c.tamanho, texto.data());
                    break;
                }
                case pxfNumber:
                case pxfCurrency:
                    PX_put_data_double(d, p, c.tamanho, v.toDouble());
                    break;
                case pxfDate:
                    PX_put_data_long(d, p, c.tamanho, int(v.toDate().toJulianDay() - 1721425));
                    break;
                case pxfTime:
                    PX_put_data_long(d, p, c.tamanho, v.toTime().msecsSinceStartOfDay());
                    break;
                case pxfAutoInc:
                case pxfLong:
                    PX_put_data_long(d, p, c.tamanho, v.toInt());
                    break;
                case pxfGraphic: {
                    QByteArray bytes = v.toByteArray();
                    PX_put_data_blob(d, p, c.tamanho, bytes.data(), int(bytes.size()));
                    break;
                }
                default:
                    QFAIL("tipo não previsto no teste");
                }
            }
            p += c.tamanho;
        }
        QVERIFY(PX_put_record(d, registro.data()) >= 0);
    }
    PX_close(d);
    PX_delete(d);
}

// The columns of one of our tables as the old programs declared them (without the row keys
// the new tables add), plus any extra ones.
QList<ColunaParadox> colunasAntigas(const DefTabela &def, bool comChave,
                                    const QList<ColunaParadox> &extras = {})
{
    QList<ColunaParadox> colunas;
    for (const DefCampo &c : def.campos) {
        if (c.nome == def.chave && !comChave)
            continue;
        switch (c.tipo) {
        case TipoCampo::Alfa:
            colunas << ColunaParadox{c.nome, pxfAlpha, c.tamanho};
            break;
        case TipoCampo::Numero:
            colunas << ColunaParadox{c.nome, pxfNumber, 8};
            break;
        case TipoCampo::Moeda:
            colunas << ColunaParadox{c.nome, pxfCurrency, 8};
            break;
        case TipoCampo::Data:
            colunas << ColunaParadox{c.nome, pxfDate, 4};
            break;
        case TipoCampo::Hora:
            colunas << ColunaParadox{c.nome, pxfTime, 4};
            break;
        case TipoCampo::AutoIncremento:
            colunas << ColunaParadox{c.nome, pxfAutoInc, 4};
            break;
        case TipoCampo::Grafico:
            colunas << ColunaParadox{c.nome, pxfGraphic, 100};
            break;
        }
    }
    return colunas + extras;
}

} // namespace

class TstLegado : public QObject
{
    Q_OBJECT

private:
    FixtureBackend m_base;
    QString m_origem;
    QString m_pasta;
    QByteArray m_fotoGrande;
    QByteArray m_fotoMedia;
    QByteArray m_fotoMinima;
    QString m_senhaGerente;

    QList<QVariantMap> funcionarios()
    {
        auto f = [](const char *codigo, const char *nome) {
            return QVariantMap{{QStringLiteral("Codigo"), QString::fromLatin1(codigo)},
                               {QStringLiteral("Nome"), QString::fromUtf8(nome)}};
        };
        QVariantMap ana = f("000001", "ANA CONCEIÇÃO");
        ana.insert(QStringLiteral("Cic"), QStringLiteral("52998224725"));
        ana.insert(QStringLiteral("Admissao"), QDate(2019, 3, 1));
        ana.insert(QStringLiteral("Salario"), 2345.67);
        ana.insert(QStringLiteral("Carga"), 44.0);
        ana.insert(QStringLiteral("Senha"), QStringLiteral("1111"));
        ana.insert(QStringLiteral("CodigoTabela"), QStringLiteral("001"));
        ana.insert(QStringLiteral("Controle"), 7);
        ana.insert(QStringLiteral("Foto"), comCabecalhoGrafico(m_fotoGrande));
        ana.insert(QStringLiteral("Observacao"), QStringLiteral("coluna só do sistema antigo"));
        QVariantMap bruno = f("000002", "BRUNO");
        bruno.insert(QStringLiteral("Senha"), QStringLiteral("2222"));
        bruno.insert(QStringLiteral("Controle"), 8);
        bruno.insert(QStringLiteral("Foto"), comCabecalhoGrafico(m_fotoMedia));
        QVariantMap carla = f("000003", "CARLA");
        carla.insert(QStringLiteral("Controle"), 9);
        carla.insert(QStringLiteral("Foto"), m_fotoMinima); // no graphic header, in the record
        return {ana, bruno, carla};
    }

    // The legacy folder: names in mixed letter case, as the old programs left them.
    void criaOrigem(const QList<QVariantMap> &funcs, const QList<QVariantMap> &dias)
    {
        QDir().mkpath(m_origem);
        escreveTabela(m_origem + QStringLiteral("/FUNCIONAR.DB"),
                      colunasAntigas(Esquema::funcionar(), true,
                                     {ColunaParadox{QStringLiteral("Observacao"), pxfAlpha, 40}}),
                      funcs);
        escreveTabela(m_origem + QStringLiteral("/parametro.db"),
                      colunasAntigas(Esquema::parametro(), false),
                      {QVariantMap{{QStringLiteral("UsaVerificacao"), QStringLiteral("N")},
                                   {QStringLiteral("LimiteVodido1"), QTime(8, 0)},
                                   {QStringLiteral("LimiteVodidoAntes"), 15.0},
                                   {QStringLiteral("UsarCodigoBarras"), QStringLiteral("N")}}});
        escreveTabela(m_origem + QStringLiteral("/Usuarios.DB"),
                      colunasAntigas(Esquema::usuarios(), false),
                      {QVariantMap{{QStringLiteral("Usuario"), QStringLiteral("GERENTE")},
                                   {QStringLiteral("Senha"), m_senhaGerente},
                                   {QStringLiteral("Grupo"), QStringLiteral("G")},
                                   {QStringLiteral("Controle"), QStringLiteral("Ativo")}}});
        escreveTabela(m_origem + QStringLiteral("/EPontos.db"),
                      colunasAntigas(Esquema::epontos(), false), dias);
    }

    QList<QVariantMap> diasAntigos()
    {
        auto dia = [](const char *numero, QDate data, const char *codigo, const char *e1,
                      const char *s1) {
            return QVariantMap{{QStringLiteral("Numero"), QString::fromLatin1(numero)},
                               {QStringLiteral("Data"), data},
                               {QStringLiteral("Codigofunc"), QString::fromLatin1(codigo)},
                               {QStringLiteral("Entrada1"), QString::fromLatin1(e1)},
                               {QStringLiteral("Saida1"), QString::fromLatin1(s1)},
                               {QStringLiteral("Tipoentrada"), QStringLiteral("N")},
                               {QStringLiteral("Horasnormais"), 8.5}};
        };
        return {dia("0000000001", QDate(2024, 5, 2), "000001", "08:00", "12:00"),
                dia("0000000002", QDate(2024, 5, 2), "000002", "08:05", ""),
                dia("0000000002", QDate(2024, 5, 3), "000001", "07:58", ""),
                dia("41", QDate(2024, 5, 3), "000002", "08:01", "")};
    }

    // A command that makes the new data folder, sent to the test database on the server.
    Resultado criaPasta(const QStringList &args)
    {
        return admin(args + m_base.teste().opcaoServidor());
    }
    Resultado importa(const QStringList &extra = {})
    {
        return criaPasta(QStringList{QStringLiteral("importar-paradox"), m_origem, m_pasta} +
                         extra);
    }

    // The rows of a query in the same text on both backends: null as "<null>", a time
    // without milliseconds, bytes as they are.
    QList<QStringList> linhas(const QString &sql)
    {
        Sessao sessao;
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados banco(sessao);
        banco.abrePasta(m_pasta);
        return linhasDe(banco.conexao(), sql, [](const QVariant &v) {
            return v.isNull()                       ? QStringLiteral("<null>")
                   : v.typeId() == QMetaType::QTime ? v.toTime().toString(u"hh:mm:ss")
                   : v.typeId() == QMetaType::QByteArray
                       ? QString::fromLatin1(v.toByteArray().toHex())
                       : v.toString();
        });
    }

private Q_SLOTS:
    void initTestCase_data() { FixtureBackend::linhas(); }
    void initTestCase()
    {
        m_fotoGrande = png(64, true, 0);
        m_fotoMedia = png(12, false, qRgb(200, 30, 30));
        m_fotoMinima = png(1, false, qRgb(0, 0, 255));
        QVERIFY(m_fotoGrande.size() > 4096);
        QVERIFY(m_fotoMedia.size() > 90 && m_fotoMedia.size() < 1000);
        QVERIFY(m_fotoMinima.size() <= 90);
        m_senhaGerente = Criptografa(QStringLiteral("1234"),
                                     CodePage1252::sumOfCodes(QStringLiteral("GERENTE")));
    }
    void init()
    {
        if (!m_base.inicia())
            return;
        m_origem = m_base.caminho(QStringLiteral("antigo"));
        m_pasta = m_base.caminho(QStringLiteral("novo"));
    }

    // Every table arrives, field by field, photos included, and the terminal punches on it.
    void importaTudo()
    {
        criaOrigem(funcionarios(), diasAntigos());
        const Resultado r = importa();
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QVERIFY(r.saida.contains(QStringLiteral("Funcionar: 3 registros lidos, 3 gravados")));
        QVERIFY(r.saida.contains(QStringLiteral("EPontos: 4 registros lidos, 4 gravados")));
        QVERIFY(r.saida.contains(QStringLiteral("Observacao")));
        QVERIFY2(r.saida.contains(QStringLiteral("o número 0000000002 aparece nos registros 2, 3")),
                 qPrintable(r.saida));

        const auto func = linhas(QStringLiteral(
            "SELECT Codigo, Nome, Cic, Admissao, Salario, Carga, Senha, CodigoTabela, Controle, "
            "Demissao, Identidade FROM Funcionar ORDER BY Codigo"));
        QCOMPARE(func.size(), 3);
        QCOMPARE(func.at(0),
                 (QStringList{"000001", "ANA CONCEIÇÃO", "52998224725", "2019-03-01", "2345.67",
                              "44", "1111", "001", "7", "<null>", "<null>"}));
        QCOMPARE(func.at(2).mid(0, 2), (QStringList{"000003", "CARLA"}));
        QCOMPARE(func.at(2).at(4), QStringLiteral("<null>"));
        QCOMPARE(linhas(QStringLiteral("SELECT Foto FROM Funcionar ORDER BY Codigo")),
                 (QList<QStringList>{{QString::fromLatin1(m_fotoGrande.toHex())},
                                     {QString::fromLatin1(m_fotoMedia.toHex())},
                                     {QString::fromLatin1(m_fotoMinima.toHex())}}));

        QCOMPARE(linhas(QStringLiteral("SELECT UsaVerificacao, LimiteVodido1, LimiteVodido2, "
                                       "LimiteVodidoAntes FROM Parametro")),
                 (QList<QStringList>{{"N", "08:00:00", "<null>", "15"}}));
        // Operator passwords are copied as stored: already enciphered for the login.
        QCOMPARE(linhas(QStringLiteral("SELECT Usuario, Senha, Grupo FROM Usuarios")),
                 (QList<QStringList>{{"GERENTE", m_senhaGerente, "G"}}));
        QCOMPARE(
            linhas(QStringLiteral("SELECT Numero, Data, Codigofunc, Entrada1, Saida1, "
                                  "Horasnormais FROM EPontos ORDER BY Registro")),
            (QList<QStringList>{{"0000000001", "2024-05-02", "000001", "08:00", "12:00", "8.5"},
                                {"0000000002", "2024-05-02", "000002", "08:05", "<null>", "8.5"},
                                {"0000000002", "2024-05-03", "000001", "07:58", "<null>", "8.5"},
                                {"0000000041", "2024-05-03", "000002", "08:01", "<null>", "8.5"}}));

        // The terminal opens on the imported folder, shows the employee's photo and punches;
        // the new record continues the numbers after the greatest one.
        FixtureTerminal terminal;
        terminal.apontaPara(m_pasta);
        terminal.abreJanela();
        QTRY_COMPARE(QApplication::focusWidget(), terminal.janela->Edit1);
        terminal.digitaCodigo(QStringLiteral("1"));
        QCOMPARE(terminal.janela->DBText1->text(), QStringLiteral("ANA CONCEIÇÃO"));
        QVERIFY(terminal.janela->JvDBImage1->isVisible());
        QVERIFY(!terminal.janela->JvDBImage1->pixmap().isNull());
        terminal.digitaSenha(QStringLiteral("1111"));
        QCOMPARE(terminal.janela->linhasDoPainel().value(0),
                 QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."));
        QCOMPARE(terminal.mensagens, QStringList());
        terminal.janela.reset();
        QCOMPARE(linhas(QStringLiteral("SELECT Numero, Data, Codigofunc, Entrada1 FROM EPontos "
                                       "WHERE Data = '2026-12-14'")),
                 (QList<QStringList>{{"0000000042", "2026-12-14", "000001", "08:00"}}));
    }

    // Values that cannot be converted are named; nothing is written unless told to leave
    // their rows out.
    void valoresInconvertiveis()
    {
        QList<QVariantMap> funcs = funcionarios();
        funcs[1].insert(QStringLiteral("Foto"), comCabecalhoGrafico(QByteArray(300, 'x')));
        // " 1" is stored as the terminal finds it, 000001: a repeated key.
        funcs[2].insert(QStringLiteral("Codigo"), QStringLiteral(" 1"));
        // A code no typed code and no card can bring.
        funcs << QVariantMap{{QStringLiteral("Codigo"), QStringLiteral("ÇÃO")},
                             {QStringLiteral("Nome"), QStringLiteral("DAVI")}};
        // A CPF that is there but whose check digits fail would name nobody in the legal file.
        funcs << QVariantMap{{QStringLiteral("Codigo"), QStringLiteral("5")},
                             {QStringLiteral("Nome"), QStringLiteral("EVA")},
                             {QStringLiteral("Cic"), QStringLiteral("52998224726")}};
        QList<QVariantMap> dias = diasAntigos();
        dias[3].insert(QStringLiteral("Numero"), QStringLiteral("12A"));
        criaOrigem(funcs, dias);

        Resultado r = importa();
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral(
                     "Funcionar, registro 2, coluna Foto, valor '(300 bytes)': não é uma imagem "
                     "legível")),
                 qPrintable(r.erros));
        QVERIFY(r.erros.contains(QStringLiteral("Funcionar, registro 3, coluna Codigo, valor "
                                                "'000001': repetido; o registro 1 já tem")));
        QVERIFY(r.erros.contains(QStringLiteral("Funcionar, registro 4, coluna Codigo, valor "
                                                "'ÇÃO': O código do funcionário 'ÇÃO' tem o "
                                                "caractere 'Ç'")));
        QVERIFY2(r.erros.contains(QStringLiteral("Funcionar, registro 5, coluna Cic, valor "
                                                 "'52998224726': o CPF '52998224726' não é "
                                                 "válido")),
                 qPrintable(r.erros));
        QVERIFY(
            r.erros.contains(QStringLiteral("EPontos, registro 4, coluna Numero, valor '12A'")));
        // Nothing was written: no database file or connection file, and (on the server) no
        // table, or the import below could not create them again.
        QVERIFY(!QFileInfo::exists(m_pasta + QStringLiteral("/BancoDados.sqlite")));
        QVERIFY(!QFileInfo::exists(m_pasta + QStringLiteral("/BancoDados.conexao")));

        r = importa({QStringLiteral("--ignorar-erros")});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QVERIFY(r.saida.contains(QStringLiteral("Funcionar: 5 registros lidos, 1 gravados, 4 com "
                                                "problemas")));
        QCOMPARE(linhas(QStringLiteral("SELECT Codigo FROM Funcionar")),
                 (QList<QStringList>{{"000001"}}));
        QCOMPARE(linhas(QStringLiteral("SELECT COUNT(*) FROM EPontos")).at(0).at(0),
                 QStringLiteral("3"));
    }

    void faltaTabelaOuSenha()
    {
        criaOrigem(funcionarios(), diasAntigos());
        QFile::remove(m_origem + QStringLiteral("/Usuarios.DB"));
        Resultado r = importa();
        QCOMPARE(r.codigo, 1);
        QVERIFY(r.erros.contains(QStringLiteral("não tem a tabela Usuarios.DB")));

        // A table protected by a password other than the given one is not read.
        escreveTabela(m_origem + QStringLiteral("/Usuarios.DB"),
                      colunasAntigas(Esquema::usuarios(), false), {}, QStringLiteral("segredo"));
        r = importa();
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("Usuarios.DB é protegida")), qPrintable(r.erros));
        r = importa({QStringLiteral("--senha"), QStringLiteral("segredo")});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
    }

    // Values a damaged old record can hold that no column can store are refused with the
    // reason, never stored or turned into something else.
    void valoresForaDoIntervalo_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("motivo");
        const auto tipo = [](TipoCampo t) { return int(t); };
        QTest::newRow("número enorme em texto")
            << tipo(TipoCampo::Alfa) << QVariant(1e300) << "número grande demais";
        QTest::newRow("infinito") << tipo(TipoCampo::Numero)
                                  << QVariant(std::numeric_limits<double>::infinity())
                                  << "não é um número finito";
        QTest::newRow("NaN em moeda")
            << tipo(TipoCampo::Moeda) << QVariant(std::numeric_limits<double>::quiet_NaN())
            << "não é um número finito";
        QTest::newRow("antes do ano 1")
            << tipo(TipoCampo::Data) << QVariant(QDate(-40, 1, 1)) << "data fora do intervalo";
        QTest::newRow("depois de 9999")
            << tipo(TipoCampo::Data) << QVariant(QDate(12000, 1, 1)) << "data fora do intervalo";
        QTest::newRow("hora além do dia")
            << tipo(TipoCampo::Hora) << QVariant(QTime::fromMSecsSinceStartOfDay(90000000))
            << "não é uma hora";
        QTest::newRow("chave além de 32 bits")
            << tipo(TipoCampo::AutoIncremento) << QVariant(3e9) << "até 2147483647";
    }
    void valoresForaDoIntervalo()
    {
        QFETCH(int, tipo);
        QFETCH(QVariant, valor);
        QFETCH(QString, motivo);
        const DefCampo campo{QStringLiteral("Campo"), TipoCampo(tipo), 6};
        try {
            const QVariant convertido = ConverteValor::paraCampo(campo, valor);
            QFAIL(qPrintable(QStringLiteral("converted to '%1'").arg(convertido.toString())));
        } catch (const Erro &e) {
            QVERIFY2(e.mensagem().contains(motivo), qPrintable(e.mensagem()));
        }
    }

    // Employees in bulk: codes padded, every refused line named, one transaction.
    void funcionariosCsv()
    {
        QVERIFY(criaPasta({QStringLiteral("criar"), m_pasta}).codigo == 0);
        const QString fotos = m_base.caminho(QStringLiteral("fotos"));
        QDir().mkpath(fotos);
        QFile foto(fotos + QStringLiteral("/000042.png"));
        QVERIFY(foto.open(QIODevice::WriteOnly));
        foto.write(m_fotoMedia);
        foto.close();
        auto escreve = [&](const QByteArray &conteudo) {
            QFile f(m_base.caminho(QStringLiteral("f.csv")));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(conteudo);
            return f.fileName();
        };
        const QString ruim = escreve("codigo;Nome;Senha;Cic;Admissao\n"
                                     "42;\"SILVA; JOSÉ\";4242;529.982.247-25;01/02/2020\n"
                                     "1234567;X;1;;\n"
                                     "43;Y;1;11111111111;\n"
                                     "44;Z;1;;31/02/2020\n"
                                     "42;W;1;;\n");
        Resultado r = admin({QStringLiteral("importar-funcionarios"), m_pasta, ruim,
                             QStringLiteral("--fotos"), fotos});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(
                     QStringLiteral("Linha 3: O código do funcionário '1234567' tem mais de 6")),
                 qPrintable(r.erros));
        QVERIFY(r.erros.contains(QStringLiteral("Linha 4: o CPF '11111111111' não é válido")));
        QVERIFY(r.erros.contains(QStringLiteral("Linha 5: coluna Admissao, valor '31/02/2020'")));
        QVERIFY(r.erros.contains(QStringLiteral("Linha 6: o código 000042 já está na linha 2")));
        QCOMPARE(linhas(QStringLiteral("SELECT COUNT(*) FROM Funcionar")).at(0).at(0),
                 QStringLiteral("0"));
        // Quotes never closed would swallow the lines after them: the file is refused.
        r = admin({QStringLiteral("importar-funcionarios"), m_pasta,
                   escreve("Codigo,Nome\n1,ANA\n2,\"BRUNO\n3,CARLA\n")});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("As aspas abertas na linha 3 não se fecham")),
                 qPrintable(r.erros));

        const QString bom =
            escreve("Codigo,Nome,Senha,Cic,Admissao,Salario\n"
                    "42,\"SILVA, JOSÉ\",4242,529.982.247-25,2020-02-01,\"1.500,50\"\n"
                    "A1,CARTÃO,9,,,\n");
        r = admin({QStringLiteral("importar-funcionarios"), m_pasta, bom, QStringLiteral("--fotos"),
                   fotos});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QCOMPARE(
            linhas(QStringLiteral("SELECT Codigo, Nome, Senha, Cic, Admissao, Salario, "
                                  "length(Foto) FROM Funcionar ORDER BY Codigo")),
            (QList<QStringList>{{"000042", "SILVA, JOSÉ", "4242", "52998224725", "2020-02-01",
                                 "1500.5", QString::number(m_fotoMedia.size())},
                                {"A1", "CARTÃO", "9", "<null>", "<null>", "<null>", "<null>"}}));
    }

    // In a legal register an import needs the person responsible, and journals each employee
    // that enters the register (gets a valid CPF), changes its CPF or name, or leaves it
    // (loses its CPF), in the import's own transaction.
    void funcionariosCsvNoRegistroLegal()
    {
        QVERIFY(criaPasta({QStringLiteral("criar"), m_pasta}).codigo == 0);
        auto escreve = [&](const QByteArray &conteudo) {
            QFile f(m_base.caminho(QStringLiteral("f.csv")));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(conteudo);
            return f.fileName();
        };
        const QString antes = escreve("Codigo,Nome,Senha,Cic\n"
                                      "42,ANA,1,529.982.247-25\n"
                                      "43,BRUNO,1,111.444.777-35\n"
                                      "44,CARLA,1,\n");
        Resultado r = admin({QStringLiteral("importar-funcionarios"), m_pasta, antes});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        r = admin({QStringLiteral("empresa"), m_pasta,
                   QStringLiteral("Documento=11.222.333/0001-81"), QStringLiteral("RazaoSocial=X"),
                   QStringLiteral("RegistroInpi=51202300000100017"),
                   QStringLiteral("DocumentoDesenvolvedor=11444777000161"),
                   QStringLiteral("--responsavel"), QStringLiteral("39053344705")});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));

        const QString depois = escreve("Codigo,Nome,Cic\n"
                                       "42,ANA PAULA,529.982.247-25\n"
                                       "43,BRUNO,\n"
                                       "44,CARLA,390.533.447-05\n");
        r = admin({QStringLiteral("importar-funcionarios"), m_pasta, depois});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("--responsavel")), qPrintable(r.erros));
        QCOMPARE(linhas(QStringLiteral("SELECT Nome FROM Funcionar WHERE Codigo = '000042'")),
                 (QList<QStringList>{{"ANA"}}));
        r = admin({QStringLiteral("importar-funcionarios"), m_pasta, depois,
                   QStringLiteral("--responsavel"), QStringLiteral("390.533.447-05")});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QCOMPARE(linhas(QStringLiteral("SELECT Nsr, Tipo, Codigofunc, substr(Dados, 25, 1), "
                                       "substr(Dados, 26, 11), substr(Dados, 90, 4), Responsavel "
                                       "FROM DiarioPonto WHERE Tipo = '5' ORDER BY Nsr")),
                 (QList<QStringList>{
                     {"000000002", "5", "000042", "I", "52998224725", "N   ", "39053344705"},
                     {"000000003", "5", "000043", "I", "11144477735", "N   ", "39053344705"},
                     {"000000004", "5", "000042", "A", "52998224725", "N   ", "39053344705"},
                     {"000000005", "5", "000043", "E", "11144477735", "N   ", "39053344705"},
                     {"000000006", "5", "000044", "I", "39053344705", "N   ", "39053344705"}}));
        QCOMPARE(linhas(QStringLiteral("SELECT Nsr, Tipo, Responsavel FROM DiarioPonto WHERE "
                                       "Tipo = '2'")),
                 (QList<QStringList>{{"000000001", "2", "39053344705"}}));
        QCOMPARE(admin({QStringLiteral("verificar"), m_pasta}).codigo, 0);

        // The Paradox import makes a new folder, with no employer to journal for; the person
        // responsible is still checked.
        r = admin({QStringLiteral("importar-paradox"), m_origem,
                   m_base.caminho(QStringLiteral("outra")), QStringLiteral("--responsavel"),
                   QStringLiteral("123")});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("não é válido")), qPrintable(r.erros));
    }
};

QTEST_MAIN(TstLegado)
#include "tst_legado.moc"
