#include "tools/ImportaFuncionarios.h"

#include "common/CodePage1252.h"
#include "common/Erro.h"
#include "common/Funcoes.h"
#include "common/Relogio.h"
#include "data/BancoDados.h"
#include "data/CadastroFuncionarios.h"
#include "data/Esquema.h"
#include "data/RegistroLegal.h"
#include "regras/Identificacao.h"
#include "regras/LeiauteAfd.h"
#include "tools/ConverteValor.h"
#include "tools/DiarioCadastro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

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

QList<ImportaFuncionarios::RegistroCsv> ImportaFuncionarios::leRegistros() const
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
    return registros;
}

QList<const DefCampo *> ImportaFuncionarios::colunasDoCabecalho(const RegistroCsv &cabecalho) const
{
    const DefTabela &def = Esquema::funcionar();
    QList<const DefCampo *> colunas;
    for (const QString &nome : cabecalho.campos) {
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
    if (!colunas.contains(def.campo(QStringLiteral("Codigo"))))
        throw Erro(QStringLiteral("O cabeçalho não tem a coluna Codigo"));
    if (colunas.contains(def.campo(QStringLiteral("Foto"))) && m_pastaFotos.isEmpty())
        throw Erro(QStringLiteral("A coluna Foto precisa da pasta das fotos (--fotos)"));
    return colunas;
}

QVariant ImportaFuncionarios::fotoDoArquivo(const QString &nome) const
{
    QFile imagem(QDir(m_pastaFotos).filePath(nome));
    if (!imagem.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("a foto %1 não pode ser lida: %2")
                       .arg(imagem.fileName(), imagem.errorString()));
    return ConverteValor::paraCampo(*Esquema::funcionar().campo(QStringLiteral("Foto")),
                                    imagem.readAll());
}

QVariant ImportaFuncionarios::fotoPeloCodigo(const QString &codigo) const
{
    for (const char *extensao : {"jpg", "jpeg", "png", "bmp"}) {
        QFile imagem(
            QDir(m_pastaFotos).filePath(codigo + QLatin1Char('.') + QString::fromLatin1(extensao)));
        if (imagem.open(QIODevice::ReadOnly))
            return ConverteValor::paraCampo(*Esquema::funcionar().campo(QStringLiteral("Foto")),
                                            imagem.readAll());
    }
    return {};
}

// A column's value other than the code and the photo: the CPF checked, the rest converted.
QVariant ImportaFuncionarios::valorDaColuna(const DefCampo &campo, const QString &texto) const
{
    QString valor = texto;
    if (campo.nome == QLatin1String("Cic") && !valor.trimmed().isEmpty())
        valor = ConverteValor::cpf(valor);
    try {
        return ConverteValor::paraCampo(campo, valor);
    } catch (const Erro &e) {
        throw Erro(
            QStringLiteral("coluna %1, valor '%2': %3").arg(campo.nome, valor, e.mensagem()));
    }
}

ImportaFuncionarios::Funcionario
ImportaFuncionarios::converteLinha(const RegistroCsv &registro,
                                   const QList<const DefCampo *> &colunas) const
{
    if (registro.campos.size() != colunas.size())
        throw Erro(QStringLiteral("a linha tem %1 campos e o cabeçalho %2")
                       .arg(registro.campos.size())
                       .arg(colunas.size()));
    const DefCampo *foto = Esquema::funcionar().campo(QStringLiteral("Foto"));
    Funcionario f;
    f.linha = registro.linha;
    for (int c = 0; c < colunas.size(); ++c) {
        const DefCampo *campo = colunas.at(c);
        const QString &valor = registro.campos.at(c);
        if (campo->nome == QLatin1String("Codigo"))
            f.codigo = CodigoParaCadastro(valor);
        else if (campo != foto)
            f.valores.append({campo, valorDaColuna(*campo, valor)});
        else if (!valor.trimmed().isEmpty())
            f.valores.append({campo, fotoDoArquivo(valor.trimmed())});
    }
    if (!colunas.contains(foto) && !m_pastaFotos.isEmpty()) {
        if (const QVariant imagem = fotoPeloCodigo(f.codigo); imagem.isValid())
            f.valores.append({foto, imagem});
    }
    return f;
}

void ImportaFuncionarios::grava(BancoDados &banco, const QList<Funcionario> &funcionarios,
                                const QString &responsavel, Resultado &resultado)
{
    TransacaoEscrita transacao(banco);
    const bool registroLegal = RegistroLegal::ativo(banco);
    DiarioCadastro::exigeResponsavel(registroLegal, responsavel);
    const QDateTime momento = Relogio::agora();
    CadastroFuncionarios cadastro(banco);
    for (const Funcionario &f : funcionarios) {
        const std::optional<QSqlRecord> antes =
            registroLegal ? DiarioCadastro::leFuncionario(banco, f.codigo) : std::nullopt;
        if (cadastro.grava(f.codigo, f.valores))
            ++resultado.alterados;
        else
            ++resultado.incluidos;
        if (registroLegal)
            DiarioCadastro::funcionarioGravado(banco, f.codigo, antes, responsavel, momento);
    }
    transacao.confirma();
}

ImportaFuncionarios::Resultado ImportaFuncionarios::importa(BancoDados &banco,
                                                            const QString &responsavel)
{
    const QList<RegistroCsv> registros = leRegistros();
    const QList<const DefCampo *> colunas = colunasDoCabecalho(registros.first());
    Resultado resultado;
    QList<Funcionario> funcionarios;
    QHash<QString, int> linhaDoCodigo;
    for (qsizetype r = 1; r < registros.size(); ++r) {
        try {
            const Funcionario f = converteLinha(registros.at(r), colunas);
            if (linhaDoCodigo.contains(f.codigo))
                throw Erro(QStringLiteral("o código %1 já está na linha %2")
                               .arg(f.codigo)
                               .arg(linhaDoCodigo.value(f.codigo)));
            linhaDoCodigo.insert(f.codigo, f.linha);
            funcionarios << f;
        } catch (const Erro &e) {
            resultado.recusas << Recusa{registros.at(r).linha, e.mensagem()};
        }
    }
    if (resultado.recusas.isEmpty())
        grava(banco, funcionarios, responsavel, resultado);
    return resultado;
}
