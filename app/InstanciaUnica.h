#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

// The single-copy rule: one running copy per program file. Copies belong together when
// their program files have the same full path, compared without regard to case; a copy
// started from another folder runs side by side.
//
// The first copy holds a lock file and listens on a local socket, both in the user's runtime
// folder and named from a hash of the case-folded path. A later copy finds the lock held and
// connects to the socket to ask the first copy to come to the front. A lock left behind by a
// copy that crashed names a process that no longer runs and is taken over.
class InstanciaUnica : public QObject
{
    Q_OBJECT

public:
    // caminhoPrograma: the program file's full path (QCoreApplication::applicationFilePath()).
    explicit InstanciaUnica(const QString &caminhoPrograma, QObject *parent = nullptr);
    ~InstanciaUnica() override;

    // True when this is the first copy: it now holds the lock and listens for requests until
    // this object is destroyed. False when another copy of the same program file runs; this
    // copy has then already asked it to come to the front and should end with exit code 0.
    // Touches no file but the lock and the socket. Later calls repeat the first answer.
    bool primeira();

    // The name that the lock file and the socket take: "ponto-" and a hash of the path.
    static QString nomeChave(const QString &caminhoPrograma);

    // What the first copy's window does on pedidoParaFrente: restores it if minimised, shows
    // it, raises it and makes it the active window.
    static void trazParaFrente(QWidget &janela);

Q_SIGNALS:
    // Another copy of the same program file was started and asks this one to come to the front.
    void pedidoParaFrente();

private:
    bool pedeParaFrente() const;
    void escuta();
    void novaConexao();

    QString m_caminhoTrava;
    QString m_caminhoSocket;
    std::unique_ptr<QLockFile> m_trava;
    QLocalServer *m_servidor = nullptr;
    int m_resposta = -1; // -1 not asked yet, 0 another copy runs, 1 first copy
};
