// Writes the binary seeds of fuzz_registroversao into the folder named on the command line:
// version records and small ELF files carrying one, in each word size and byte order, made
// here with the program's own record writer rather than taken from anywhere.

#include "common/RegistroVersao.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdio>

namespace {

RegistroVersao exemplo()
{
    RegistroVersao r;
    r.fixo = {kAssinaturaRegistroVersao,
              0x10000,
              0x40000,
              0x10002CC,
              0x40000,
              0,
              0x3F,
              0,
              0x40004,
              1,
              0,
              0,
              0};
    TraducaoVersao t;
    t.idioma = 0x0416;
    t.paginaCodigo = 0x04E4;
    t.textos = {{QStringLiteral("CompanyName"), QStringLiteral("Cronimar Sistemas")},
                {QStringLiteral("FileVersion"), QStringLiteral("4.0.1.716")},
                {QStringLiteral("LegalCopyright"), QStringLiteral("© 2026")}};
    r.traducoes = {t, TraducaoVersao{0x0409, 0x04B0, {}}};
    return r;
}

// Numbers in the file's word size and byte order.
struct Escritor
{
    bool elf64;
    bool bigEndian;
    QByteArray saida;

    void n(quint64 valor, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            const int desloca = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            saida.append(char((valor >> desloca) & 0xFF));
        }
    }
    void palavra(quint64 valor) { n(valor, elf64 ? 8 : 4); }
};

// An ELF file of three sections: the null one, the name table and the record's section.
// With `estendido`, the count and the name table's index are kept in section 0, as files
// with very many sections do.
QByteArray elf(bool elf64, bool bigEndian, const QByteArray &conteudo, bool estendido)
{
    const QByteArray nomes = QByteArrayLiteral("\0.shstrtab\0") + kSecaoRegistroVersao + '\0';
    const int cabecalho = elf64 ? 64 : 52;
    const int entrada = elf64 ? 64 : 40;
    const quint64 inicioNomes = quint64(cabecalho);
    const quint64 inicioConteudo = inicioNomes + quint64(nomes.size());
    const quint64 inicioTabela = (inicioConteudo + quint64(conteudo.size()) + 7) & ~quint64(7);

    Escritor e{elf64, bigEndian, {}};
    e.saida.append("\x7F"
                   "ELF");
    e.saida.append(char(elf64 ? 2 : 1));
    e.saida.append(char(bigEndian ? 2 : 1));
    e.saida.append(char(1));
    e.saida.append(QByteArray(9, '\0'));
    e.n(2, 2);    // an executable
    e.n(62, 2);   // x86-64
    e.n(1, 4);    // version
    e.palavra(0); // entry
    e.palavra(0); // program headers
    e.palavra(inicioTabela);
    e.n(0, 4); // flags
    e.n(quint64(cabecalho), 2);
    e.n(0, 2); // program header size
    e.n(0, 2); // program headers
    e.n(quint64(entrada), 2);
    e.n(estendido ? 0 : 3, 2);
    e.n(estendido ? 0xFFFF : 1, 2);
    e.saida.append(nomes);
    e.saida.append(conteudo);
    e.saida.append(QByteArray(qsizetype(inicioTabela) - e.saida.size(), '\0'));

    const auto secao = [&](quint32 nome, quint32 tipo, quint64 inicio, quint64 tamanho,
                           quint32 ligacao) {
        e.n(nome, 4);
        e.n(tipo, 4);
        e.palavra(0); // flags
        e.palavra(0); // address
        e.palavra(inicio);
        e.palavra(tamanho);
        e.n(ligacao, 4);
        e.n(0, 4);    // info
        e.palavra(1); // alignment
        e.palavra(0); // entry size
    };
    secao(0, 0, 0, estendido ? 3 : 0, estendido ? 1 : 0);
    secao(1, 3, inicioNomes, quint64(nomes.size()), 0);
    secao(11, 1, inicioConteudo, quint64(conteudo.size()), 0);
    return e.saida;
}

bool grava(const QDir &pasta, const QString &nome, char modo, const QByteArray &bytes)
{
    QFile arquivo(pasta.filePath(nome));
    const QByteArray tudo = modo + bytes;
    return arquivo.open(QIODevice::WriteOnly) && arquivo.write(tudo) == tudo.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s PASTA\n", argv[0]);
        return 2;
    }
    const QDir pasta(QString::fromLocal8Bit(argv[1]));
    if (!pasta.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const QByteArray registro = SerializaRegistroVersao(exemplo());
    // Section padding after the record's declared length is ignored.
    const QByteArray comSobra = registro + QByteArray(5, '\0');
    bool ok = grava(pasta, QStringLiteral("registro"), 0, registro) &&
              grava(pasta, QStringLiteral("registro-vazio"), 0,
                    SerializaRegistroVersao(RegistroVersao{{kAssinaturaRegistroVersao}, {}})) &&
              grava(pasta, QStringLiteral("registro-com-sobra"), 0, comSobra);
    for (const bool elf64 : {false, true}) {
        for (const bool bigEndian : {false, true}) {
            const QString nome = QStringLiteral("elf%1-%2")
                                     .arg(elf64 ? 64 : 32)
                                     .arg(bigEndian ? QStringLiteral("be") : QStringLiteral("le"));
            ok = ok && grava(pasta, nome, 1, elf(elf64, bigEndian, registro, false));
        }
    }
    ok = ok &&
         grava(pasta, QStringLiteral("elf64-le-estendido"), 1, elf(true, false, registro, true));
    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
