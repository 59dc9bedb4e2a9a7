#include "tools/ImportaFuncionarios.h"

#include "common/CodePage1252.h"
#include "common/Documentos.h"
#include "common/Erro.h"
#include "common/Funcoes.h"
#include "data/BancoDados.h"
#include "data/ErroBanco.h"
#include "data/Esquema.h"
#include "regras/Identificacao.h"
#include "regras/LeiauteAfd.h"
#include "tools/ConverteValor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringDecoder>

namespace {

struct Funcionario
{
    int linha = 0;
    QString codigo;
    QList<QPair<const DefCampo *, QVariant>> valores; // Codigo excluded
};

QSqlQuery executaSql(BancoDados &banco, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(banco.conexao());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw erroDeBanco(q.lastError());
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw erroDeBanco(q.lastError());
    return q;
}

QString textoDoArquivo(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(bytes);
    if (utf8.hasError())
        texto = CodePage1252::decode(bytes);
    if (texto.startsWith(QChar(0xfeff)))
        texto.remove(0, 1);
    return texto;
}

} // namespace

ImportaFuncionarios::ImportaFuncionarios(QString arquivoCsv, QString pastaFotos)
    : m_arquivo(std::move(arquivoCsv)), m_pastaFotos(std::move(pastaFotos))
{}

QList<ImportaFuncionarios::RegistroCsv> ImportaFuncionarios::leCsv(const QString &texto,
                                                                   QChar separador)
{
    QList<RegistroCsv> registros;
    RegistroCsv atual;
    QString campo;
    bool aspas = false;
    int linhaDasAspas = 0;
    bool temConteudo = false;
    int linha = 1;
    atual.linha = 1;
    auto fechaRegistro = [&] {
        if (temConteudo || !atual.campos.isEmpty()) {
            atual.campos << campo;
            registros << atual;
        }
        atual = RegistroCsv{linha, {}};
        campo.clear();
        temConteudo = false;
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (aspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('"')) {
                    campo += c;
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++linha;
                campo += c;
            }
        } else if (c == QLatin1Char('"')) {
            aspas = true;
            linhaDasAspas = linha;
            temConteudo = true;
        } else if (c == separador) {
            atual.campos << campo;
            campo.clear();
            temConteudo = true;
        } else if (c == QLatin1Char('\n')) {
            ++linha;
            fechaRegistro();
        } else if (c != QLatin1Char('\r')) {
            campo += c;
            temConteudo = true;
        }
    }
    // Quotes left open would have swallowed every line after them into one field.
    if (aspas)
        throw Erro(QStringLiteral("As aspas abertas na linha %1 não se fecham até o fim do "
                                  "arquivo; nada foi gravado")
                       .arg(linhaDasAspas));
    fechaRegistro();
    return registros;
}

ImportaFuncionarios::Resultado ImportaFuncionarios::executa(BancoDados &banco)
{
    QFile arquivo(m_arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                       .arg(QDir::toNativeSeparators(m_arquivo), arquivo.errorString()));
    const QString texto = textoDoArquivo(arquivo.readAll());
    const QString primeira = texto.section(QLatin1Char('\n'), 0, 0);
    const QChar separador = primeira.count(QLatin1Char(';')) > primeira.count(QLatin1Char(','))
                                ? QLatin1Char(';')
                                : QLatin1Char(',');
    const QList<RegistroCsv> registros = leCsv(texto, separador);
    if (registros.isEmpty())
        throw Erro(QStringLiteral("O arquivo %1 está vazio").arg(m_arquivo));

    const DefTabela &def = Esquema::funcionar();
    QList<const DefCampo *> colunas;
    for (const QString &nome : registros.first().campos) {
        const DefCampo *campo = def.campo(nome.trimmed());
        if (!campo)
            throw Erro(QStringLiteral("A tabela Funcionar não tem a coluna '%1' do cabeçalho")
                           .arg(nome.trimmed()));
        if (campo->nome == def.chave)
            throw Erro(
                QStringLiteral("A coluna %1 é preenchida pelo banco de dados").arg(campo->nome));
        if (colunas.contains(campo))
            throw Erro(
                QStringLiteral("A coluna %1 aparece duas vezes no cabeçalho").arg(campo->nome));
        colunas << campo;
    }
    const DefCampo *codigo = def.campo(QStringLiteral("Codigo"));
    const DefCampo *foto = def.campo(QStringLiteral("Foto"));
    const DefCampo *cic = def.campo(QStringLiteral("Cic"));
    if (!colunas.contains(codigo))
        throw Erro(QStringLiteral("O cabeçalho não tem a coluna Codigo"));
    if (colunas.contains(foto) && m_pastaFotos.isEmpty())
        throw Erro(QStringLiteral("A coluna Foto precisa da pasta das fotos (--fotos)"));

    Resultado resultado;
    QList<Funcionario> funcionarios;
    QHash<QString, int> linhaDoCodigo;
    for (qsizetype r = 1; r < registros.size(); ++r) {
        const RegistroCsv &registro = registros.at(r);
        try {
            if (registro.campos.size() != colunas.size())
                throw Erro(QStringLiteral("a linha tem %1 campos e o cabeçalho %2")
                               .arg(registro.campos.size())
                               .arg(colunas.size()));
            Funcionario f;
            f.linha = registro.linha;
            for (int c = 0; c < colunas.size(); ++c) {
                const DefCampo *campo = colunas.at(c);
                QString valor = registro.campos.at(c);
                if (campo == codigo) {
                    f.codigo = CodigoParaCadastro(valor);
                    continue;
                }
                if (campo == foto) {
                    if (valor.trimmed().isEmpty())
                        continue;
                    QFile imagem(QDir(m_pastaFotos).filePath(valor.trimmed()));
                    if (!imagem.open(QIODevice::ReadOnly))
                        throw Erro(QStringLiteral("a foto %1 não pode ser lida: %2")
                                       .arg(imagem.fileName(), imagem.errorString()));
                    f.valores.append({campo, ConverteValor::paraCampo(*campo, imagem.readAll())});
                    continue;
                }
                if (campo == cic && !valor.trimmed().isEmpty()) {
                    valor = Documentos::soDigitos(valor);
                    if (!Documentos::cpfValido(valor))
                        throw Erro(QStringLiteral("o CPF '%1' não é válido")
                                       .arg(registro.campos.at(c).trimmed()));
                }
                try {
                    f.valores.append({campo, ConverteValor::paraCampo(*campo, valor)});
                } catch (const Erro &e) {
                    throw Erro(QStringLiteral("coluna %1, valor '%2': %3")
                                   .arg(campo->nome, valor, e.mensagem()));
                }
            }
            if (!colunas.contains(foto) && !m_pastaFotos.isEmpty()) {
                for (const char *extensao : {"jpg", "jpeg", "png", "bmp"}) {
                    const QString caminho =
                        QDir(m_pastaFotos)
                            .filePath(f.codigo + QLatin1Char('.') + QString::fromLatin1(extensao));
                    QFile imagem(caminho);
                    if (imagem.open(QIODevice::ReadOnly)) {
                        f.valores.append({foto, ConverteValor::paraCampo(*foto, imagem.readAll())});
                        break;
                    }
                }
            }
            if (linhaDoCodigo.contains(f.codigo))
                throw Erro(QStringLiteral("o código %1 já está na linha %2")
                               .arg(f.codigo)
                               .arg(linhaDoCodigo.value(f.codigo)));
            linhaDoCodigo.insert(f.codigo, f.linha);
            funcionarios << f;
        } catch (const Erro &e) {
            resultado.recusas << Recusa{registro.linha, e.mensagem()};
        }
    }
    if (!resultado.recusas.isEmpty())
        return resultado;

    const Dialeto &dialeto = banco.dialeto();
    TransacaoEscrita transacao(banco);
    for (const Funcionario &f : std::as_const(funcionarios)) {
        QStringList nomes;
        QVariantList valores;
        for (const auto &[campo, valor] : f.valores) {
            nomes << campo->nome;
            valores << (valor.isNull() && campo->tipo == TipoCampo::Grafico
                            ? QVariant(QMetaType(QMetaType::QByteArray))
                            : dialeto.paraBanco(valor, campo->tipo));
        }
        QSqlQuery existe = executaSql(
            banco, QStringLiteral("SELECT 1 FROM Funcionar WHERE Codigo = ?"), {f.codigo});
        const bool alteracao = existe.next();
        existe.finish();
        if (alteracao) {
            if (!nomes.isEmpty()) {
                QStringList atribuicoes;
                for (const QString &n : std::as_const(nomes))
                    atribuicoes << n + QStringLiteral(" = ?");
                executaSql(banco,
                           QStringLiteral("UPDATE Funcionar SET %1 WHERE Codigo = ?")
                               .arg(atribuicoes.join(QStringLiteral(", "))),
                           valores + QVariantList{f.codigo});
            }
            ++resultado.alterados;
        } else {
            nomes.prepend(QStringLiteral("Codigo"));
            valores.prepend(f.codigo);
            executaSql(
                banco,
                QStringLiteral("INSERT INTO Funcionar (%1) VALUES (%2)")
                    .arg(nomes.join(QStringLiteral(", ")),
                         QStringList(nomes.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                valores);
            ++resultado.incluidos;
        }
    }
    transacao.confirma();
    return resultado;
}
