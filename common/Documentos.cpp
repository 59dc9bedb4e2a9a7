#include "common/Documentos.h"

#include <algorithm>

namespace Documentos {

QString soDigitos(const QString &texto)
{
    QString d;
    for (const QChar c : texto) {
        if (c.isDigit())
            d += c;
    }
    return d;
}

QString semPontuacao(const QString &texto)
{
    QString r;
    for (const QChar c : texto) {
        if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-') || c.isSpace())
            continue;
        r += (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? c.toUpper() : c;
    }
    return r;
}

namespace {

bool digitoAscii(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool letraMaiuscula(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// A character's value in the check digit sum: for a digit its value, for a capital letter
// its code minus 48 ("A" is 17), the rule that lets letters into a CNPJ without changing
// the check digits of the all-digit ones.
int valor(QChar c)
{
    return c.isDigit() ? c.digitValue() : c.unicode() - '0';
}

// Check digit of the modulo-11 scheme CPF and CNPJ share: weights grow from 2 at the
// rightmost character, without end for a CPF, cycling back to 2 after 9 for a CNPJ.
int digitoVerificador(const QString &caracteres, bool ciclico)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = caracteres.size() - 1; i >= 0; --i) {
        soma += valor(caracteres.at(i)) * peso;
        peso = (ciclico && peso == 9) ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool digitosConferem(const QString &documento, int tamanho, bool ciclico)
{
    // All digits equal pass the arithmetic and are no real document.
    if (documento.count(documento.at(0)) == tamanho)
        return false;
    const QString base = documento.left(tamanho - 2);
    const int d1 = digitoVerificador(base, ciclico);
    const int d2 = digitoVerificador(base + QString::number(d1), ciclico);
    return documento.right(2) == QString::number(d1) + QString::number(d2);
}

} // namespace

bool cpfValido(const QString &cpf)
{
    return cpf.size() == 11 && soDigitos(cpf) == cpf && digitosConferem(cpf, 11, false);
}

bool cnpjValido(const QString &cnpj)
{
    if (cnpj.size() != 14)
        return false;
    for (qsizetype i = 0; i < cnpj.size(); ++i) {
        const QChar c = cnpj.at(i);
        // The two check digits are always digits.
        if (!digitoAscii(c) && (i >= 12 || !letraMaiuscula(c)))
            return false;
    }
    return digitosConferem(cnpj, 14, true);
}

bool registroInpiValido(const QString &registro)
{
    return registro.size() == 17 && std::all_of(registro.cbegin(), registro.cend(), digitoAscii);
}

} // namespace Documentos
