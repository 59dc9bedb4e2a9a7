#include "regras/Identificacao.h"

#include "common/Erro.h"
#include "common/Funcoes.h"

#include <algorithm>

QString CodigoDigitado(const QString &texto)
{
    return FormataZeros(quint16(kTamanhoCodigo), TextoParaReal(texto));
}

QString CodigoParaCadastro(const QString &texto)
{
    const QString codigo = texto.trimmed();
    if (codigo.isEmpty())
        throw Erro(QStringLiteral("O código do funcionário está vazio"));
    for (const QChar c : codigo) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            throw Erro(QStringLiteral("O código do funcionário '%1' tem o caractere '%2', que "
                                      "o leitor de cartão não digita; use só letras sem "
                                      "acento, algarismos e sinais")
                           .arg(codigo, c));
    }
    const bool numerico =
        std::all_of(codigo.begin(), codigo.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    QString guardado = codigo;
    if (numerico) {
        // The leading zeros are cut before the number is read, so that a long run of them
        // reads as exactly as the terminal would read it.
        qsizetype inicio = 0;
        while (inicio < codigo.size() - 1 && codigo[inicio] == u'0')
            ++inicio;
        const QString significativo = codigo.mid(inicio);
        guardado =
            significativo.size() > kTamanhoCodigo ? significativo : CodigoDigitado(significativo);
    }
    if (guardado.size() > kTamanhoCodigo)
        throw Erro(QStringLiteral("O código do funcionário '%1' tem mais de %2 caracteres; o "
                                  "terminal não o encontraria")
                       .arg(codigo)
                       .arg(kTamanhoCodigo));
    return guardado;
}

CartaoLido SeparaCartao(const QString &lido)
{
    return {lido.left(kTamanhoCodigo), TiraBrancos(lido.mid(kTamanhoCodigo, 7))};
}

bool SenhaConfere(const QString &digitada, const QString &guardada)
{
    return !digitada.isEmpty() && digitada == guardada;
}
