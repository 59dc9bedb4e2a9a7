#include "common/Documentos.h"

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

namespace {

// Check digit of the modulo-11 scheme CPF and CNPJ share: weights grow from 2 at the
// rightmost digit, without end for a CPF, cycling back to 2 after 9 for a CNPJ.
int digitoVerificador(const QString &digitos, bool ciclico)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos.at(i).digitValue() * peso;
        peso = (ciclico && peso == 9) ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool documentoValido(const QString &documento, int tamanho, bool ciclico)
{
    if (documento.size() != tamanho || soDigitos(documento) != documento)
        return false;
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
    return documentoValido(cpf, 11, false);
}

bool cnpjValido(const QString &cnpj)
{
    return documentoValido(cnpj, 14, true);
}

} // namespace Documentos
