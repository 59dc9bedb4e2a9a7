#pragma once

#include <QString>

// A settings file of named sections holding "key=value" lines, in the manner of the Windows
// profile files: section and key names compare without regard to letter case, a missing
// file, section or key reads as the caller's default, and every write goes straight to disk.
//
// Several computers that run the program from one shared folder share one such file, each
// writing its own section, and two objects of one program may refer to the same file. So no
// object keeps a copy of the contents: every read reads the file, and every write takes a
// lock beside the file, re-reads it, changes the one key and atomically replaces the file.
// A reader therefore always sees a whole file, and no writer loses another's keys.
//
// The file is UTF-8 text. Reading tolerates a byte-order mark and CRLF line endings, and a
// file that is not valid UTF-8 is read as Windows-1252, the code page of older stations.
// A write keeps every other line as it was: comments (lines starting with ";" or "#"),
// blank lines, lines before the first section, the spelling of names and the line endings.
class ArquivoConfiguracao
{
public:
    // Longest value a read gives back; longer stored values are cut.
    static constexpr qsizetype kMaxValor = 2047;
    // Longest computer name taken from the system.
    static constexpr qsizetype kMaxNomeComputador = 255;
    // How long a write waits for another writer's lock before it fails.
    static constexpr int kEsperaTravaPadrao = 3000;

    // Opening touches nothing on disk; the file is created by the first write.
    explicit ArquivoConfiguracao(QString caminho);

    // The station settings file of a program: the program's path with its extension
    // replaced by ".dat", or with ".dat" appended when the file name has no extension.
    static QString caminhoDaEstacao(const QString &caminhoPrograma);
    // The computer's network name, at most 255 characters; empty when the system has none.
    static QString nomeComputador();
    // The section that holds this computer's folders: "TelaConfigBdeVodido-" and the name.
    static QString secaoDaEstacao();

    const QString &caminho() const { return m_caminho; }
    // The lock file that writers of this settings file take in turn.
    QString caminhoDaTrava() const;

    // The key's value, or the default when the file, the section or the key is missing. An
    // existing key with an empty value reads as empty. Blanks around the value are not part
    // of it, and the result is cut to kMaxValor characters.
    QString leTexto(const QString &secao, const QString &chave, const QString &padrao) const;

    // Stores the value under the key and writes the file at once. An existing key keeps its
    // place and spelling; a new key goes after the last key of its section, and a new section
    // at the end of the file. Blanks around the value are left out, as a read leaves them out,
    // so storing a value twice changes nothing the second time. Raises Erro "Unable to write to
    // <full path>" when the file cannot be written: a read-only file (left unchanged), a folder
    // that refuses the new file, a lock that another writer holds for too long, or a name or value
    // that the format cannot hold (a line break, a "=" in the key, a "]" in the section).
    void gravaTexto(const QString &secao, const QString &chave, const QString &valor);

    // How long gravaTexto waits for the lock, in milliseconds.
    void defineEsperaTrava(int milissegundos) { m_esperaTrava = milissegundos; }

    // What leTexto and gravaTexto do with the file's bytes, without the file: pure functions
    // that take any bytes at all.
    //
    // The key's value in those contents, as leTexto reads it from a file holding them.
    static QString leTextoEm(const QByteArray &conteudo, const QString &secao, const QString &chave,
                             const QString &padrao);
    // Why gravaTexto refuses the names or the value (blanks around the names do not count),
    // or empty when they can be stored.
    static QString motivoInvalido(const QString &secao, const QString &chave, const QString &valor);
    // The contents after gravaTexto stored the value under the key; the names and the value
    // must be ones that motivoInvalido accepts.
    static QByteArray gravaTextoEm(const QByteArray &antes, const QString &secao,
                                   const QString &chave, const QString &valor);

private:
    [[noreturn]] void falhaGravacao(const QString &motivo) const;

    QString m_caminho;
    int m_esperaTrava = kEsperaTravaPadrao;
};
