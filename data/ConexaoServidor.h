#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QSqlDatabase;

// How a data folder reaches a PostgreSQL server: the server (a host name, an address or the
// folder of the server's Unix socket), the port, the database, the user, the password and
// any further connection keywords of libpq. A data folder holding the connection file
// kArquivo sends every station that points at it to that server.
//
// The file is a settings file of one section:
//
//   [PostgreSQL]
//   Servidor=db.empresa.local
//   Porta=5432
//   Banco=ponto
//   Usuario=ponto
//   Senha=3A0F...        (enciphered with the text cipher; absent: the server's password file)
//   Opcoes=sslmode=require
//
// The password is never stored in clear: it is kept enciphered in the file, or left out so
// that libpq takes it from the user's password file (~/.pgpass, or passfile= in Opcoes).
class ConexaoServidor
{
public:
    static inline const QString kArquivo = QStringLiteral("BancoDados.conexao");
    static inline const QString kSecao = QStringLiteral("PostgreSQL");
    // The cipher key of the stored password.
    static constexpr quint16 kChaveSenha = 24019;

    QString servidor;
    int porta = 0; // 0: the server's usual port
    QString banco;
    QString usuario;
    QString senha; // in clear, in memory only
    // Further libpq keywords in the order given (sslmode, connect_timeout, passfile ...).
    QList<QPair<QString, QString>> opcoes;

    // Reads a connection given on the command line, in libpq's keyword form
    // ("host=/run/pg port=5432 dbname=ponto user=ponto password='s e h'") or as a URI
    // ("postgresql://ponto:senha@db.empresa.local:5432/ponto?sslmode=require").
    // Raises Erro when the text cannot be read or names no database.
    static ConexaoServidor deTexto(const QString &texto);

    // Reads a connection file. Raises Erro naming the file when it lacks the database or
    // its password does not decipher.
    static ConexaoServidor leArquivo(const QString &caminho);
    // Writes the connection file in one atomic replace. Raises Erro when it cannot.
    void gravaArquivo(const QString &caminho) const;

    // The keywords libpq takes besides the five above, as "chave=valor" separated by blanks.
    QString opcoesLibpq() const;
    // Points a QPSQL connection at this server. `opcoesAntes`, libpq keywords of the caller,
    // go before the connection's own, which can override them.
    void configura(QSqlDatabase &db, const QString &opcoesAntes = {}) const;
    // "banco ponto em db.empresa.local:5432" for messages; never the password.
    QString descricao() const;
};
