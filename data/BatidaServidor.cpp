#include "data/BatidaServidor.h"

#include "data/BancoDados.h"
#include "data/DialetoPostgres.h"
#include "data/Esquema.h"
#include "data/Sql.h"

#include <QCryptographicHash>

namespace BatidaServidor {

namespace {

// Whether the installation is a legal register, as RegistroLegal::ativo tells it: the first
// employer row, by key, with its four required fields not blank. An installation without the
// employer table is none.
const char *const kRegistroLegal = R"(
        v_legal := false;
        IF to_regclass('empresa') IS NOT NULL THEN
            SELECT btrim(coalesce(documento, ''), v_brancos) <> ''
                   AND btrim(coalesce(razaosocial, ''), v_brancos) <> ''
                   AND btrim(coalesce(registroinpi, ''), v_brancos) <> ''
                   AND btrim(coalesce(documentodesenvolvedor, ''), v_brancos) <> ''
              INTO v_legal FROM empresa ORDER BY registro LIMIT 1;
            v_legal := coalesce(v_legal, false);
        END IF;)";

// The body, in the order of RegistroPonto::registra on SQLite: the CPF check, the decision,
// the next Numero, the journal's last entry; every refusal is answered before the first
// write, so that the commit sent with the call writes nothing for it. %1 is the lock, %2 and
// %3 the numeric value of Numero and of Nsr (the expressions their indexes are built on), %4
// the greatest Numero that fits, %5 the greatest Nsr, %6 the registro-legal block. The text
// is ASCII only, so that its MD5 is the same in every server encoding.
const char *const kCorpo = R"(
DECLARE
    v_brancos text := E' \t\n\r\f\x0b';
    v_legal boolean;
    v_reg integer;
    v_e1 text; v_s1 text; v_e2 text; v_s2 text; v_e3 text; v_s3 text;
    v_tem_dia boolean := false;
    v_novo boolean := false;
    v_batida text;
    v_batida_diario text;
    v_maior bigint;
    v_ultimo bigint;
    v_hash_afd_anterior text;
    v_hash_anterior text;
    v_nsr text;
    v_hash_afd text;
    v_hash text;
BEGIN
    PERFORM pg_advisory_xact_lock(%1);
    IF NOT p_cpf_valido THEN
%6
        IF v_legal THEN
            o_situacao := 'sem_cpf';
            RETURN;
        END IF;
    END IF;

    SELECT registro, entrada1, saida1, entrada2, saida2, entrada3, saida3
      INTO v_reg, v_e1, v_s1, v_e2, v_s2, v_e3, v_s3
      FROM epontos WHERE codigofunc = p_codigo COLLATE "C" AND data >= p_data AND data < p_data + 1
      ORDER BY registro LIMIT 1;
    IF FOUND THEN
        v_tem_dia := true;
    ELSIF p_madrugada THEN
        SELECT registro, entrada1, saida1, entrada2, saida2, entrada3, saida3
          INTO v_reg, v_e1, v_s1, v_e2, v_s2, v_e3, v_s3
          FROM epontos WHERE codigofunc = p_codigo COLLATE "C" AND data >= p_data - 1 AND data < p_data
          ORDER BY registro LIMIT 1;
        v_tem_dia := FOUND AND ((coalesce(v_e1, '') <> '' AND coalesce(v_s1, '') = '')
                                OR (coalesce(v_e2, '') <> '' AND coalesce(v_s2, '') = ''));
    END IF;

    IF v_tem_dia THEN
        v_batida := CASE WHEN coalesce(v_s1, '') = '' THEN 'Saida1'
                         WHEN coalesce(v_e2, '') = '' THEN 'Entrada2'
                         WHEN coalesce(v_s2, '') = '' THEN 'Saida2'
                         WHEN coalesce(v_e3, '') = '' THEN 'Entrada3'
                         WHEN coalesce(v_s3, '') = '' THEN 'Saida3' END;
    ELSE
        v_novo := true;
        v_batida := 'Entrada1';
        SELECT %2 INTO v_maior FROM epontos WHERE %2 IS NOT NULL ORDER BY %2 DESC LIMIT 1;
        v_maior := coalesce(v_maior, 0);
        IF v_maior >= %4 THEN
            o_situacao := 'numero_esgotado';
            o_valor := v_maior;
            RETURN;
        END IF;
        IF length(p_codigo) > 6 THEN
            o_situacao := 'codigo_longo';
            RETURN;
        END IF;
    END IF;

    IF v_batida IS NULL THEN
        IF v_legal IS NULL THEN
%6
        END IF;
        IF NOT v_legal THEN
            o_situacao := 'cheia';
            RETURN;
        END IF;
        v_batida_diario := 'Excedida';
    ELSE
        v_batida_diario := v_batida;
    END IF;

    SELECT %3, hashafd, hash INTO v_ultimo, v_hash_afd_anterior, v_hash_anterior
      FROM diarioponto WHERE %3 IS NOT NULL ORDER BY %3 DESC LIMIT 1;
    v_ultimo := coalesce(v_ultimo, 0);
    IF v_ultimo >= %5 THEN
        o_situacao := 'nsr_esgotado';
        o_valor := v_ultimo;
        RETURN;
    END IF;

    IF v_novo THEN
        INSERT INTO epontos (numero, data, codigofunc, nomefunc, codigotabela, entrada1,
                             tipoentrada, horasnormais, total50, total100, totaladicional,
                             totalhoras, saldoindenizado, saldocompensado)
        VALUES (lpad((v_maior + 1)::text, 10, '0'), p_data, p_codigo, p_nome, p_codigo_tabela,
                p_hora, 'N', 0, 0, 0, 0, 0, 0, 0);
    ELSIF v_batida = 'Saida1' THEN
        UPDATE epontos SET saida1 = p_hora WHERE registro = v_reg AND coalesce(saida1, '') = '';
    ELSIF v_batida = 'Entrada2' THEN
        UPDATE epontos SET entrada2 = p_hora WHERE registro = v_reg AND coalesce(entrada2, '') = '';
    ELSIF v_batida = 'Saida2' THEN
        UPDATE epontos SET saida2 = p_hora WHERE registro = v_reg AND coalesce(saida2, '') = '';
    ELSIF v_batida = 'Entrada3' THEN
        UPDATE epontos SET entrada3 = p_hora WHERE registro = v_reg AND coalesce(entrada3, '') = '';
    ELSIF v_batida = 'Saida3' THEN
        UPDATE epontos SET saida3 = p_hora WHERE registro = v_reg AND coalesce(saida3, '') = '';
    END IF;
    IF v_batida IS NOT NULL AND NOT FOUND THEN
        o_situacao := 'alterado';
        RETURN;
    END IF;

    v_nsr := lpad((v_ultimo + 1)::text, 9, '0');
    v_hash_afd := encode(sha256(convert_to(
        v_nsr || '7' || p_data_hora_afd || rpad(coalesce(p_cic, ''), 12) || p_data_hora_afd
        || '030' || coalesce(v_hash_afd_anterior, ''), 'UTF8')), 'hex');
    v_hash := encode(sha256(convert_to(
        v_nsr || chr(31) || p_momento || chr(31) || to_char(p_data, 'YYYY-MM-DD') || chr(31)
        || p_codigo || chr(31) || coalesce(p_cic, '') || chr(31) || coalesce(p_computador, '')
        || chr(31) || v_batida_diario || chr(31) || v_hash_afd || chr(31)
        || coalesce(v_hash_anterior, ''), 'UTF8')), 'hex');
    INSERT INTO diarioponto (nsr, momento, data, codigofunc, cic, computador, batida, hashafd, hash,
                             tipo)
    VALUES (v_nsr, p_momento, p_data, p_codigo, p_cic, p_computador, v_batida_diario, v_hash_afd,
            v_hash, '7');

    o_situacao := CASE WHEN v_batida IS NULL THEN 'so_diario' ELSE 'gravada' END;
    o_batida := v_batida;
    o_valor := v_ultimo + 1;
    o_hash_afd := v_hash_afd;
    o_hash := v_hash;
END
)";

QString corpo()
{
    QString limiteNumero(Esquema::epontos().campo(QStringLiteral("Numero"))->tamanho,
                         QLatin1Char('9'));
    return QString::fromLatin1(kCorpo).arg(QString::number(DialetoPostgres::kTravaEscrita),
                                           Esquema::valorNumerico(QStringLiteral("Numero")),
                                           Esquema::valorNumerico(QStringLiteral("Nsr")),
                                           limiteNumero, QString::number(kUltimoNsr),
                                           QString::fromLatin1(kRegistroLegal));
}

} // namespace

QString nome()
{
    return QStringLiteral("ponto_registra_batida_1");
}

QString sqlCria()
{
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION %1(p_codigo text, p_nome text, p_codigo_tabela text, "
               "p_cpf_valido boolean, p_cic text, p_computador text, p_data date, p_hora text, "
               "p_madrugada boolean, p_momento text, p_data_hora_afd text, "
               "OUT o_situacao text, OUT o_batida text, OUT o_valor bigint, OUT o_hash_afd text, "
               "OUT o_hash text) "
               "LANGUAGE plpgsql AS $corpo$%2$corpo$")
        .arg(nome(), corpo());
}

QString md5Corpo()
{
    return QString::fromLatin1(
        QCryptographicHash::hash(corpo().toUtf8(), QCryptographicHash::Md5).toHex());
}

bool instalada(BancoDados &banco)
{
    // The function with this program's text, and what it reads and writes: the journal table
    // with its record-type column, and the indexes on the numbers' values (a folder made
    // before them lacks them). Unquoted names
    // are kept in lower case.
    QSqlQuery q = Sql::executa(
        banco.conexao(),
        QStringLiteral(
            "SELECT (SELECT md5(prosrc) FROM pg_proc WHERE proname = ? AND pronamespace = "
            "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())), "
            "(SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
            "indexname IN ('diariopontonsrvalor', 'epontosnumerovalor')), "
            "(SELECT count(*) FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = 'diarioponto' AND column_name = 'tipo')"),
        {nome()});
    return q.next() && q.value(0).toString() == md5Corpo() && q.value(1).toInt() == 2 &&
           q.value(2).toInt() == 1;
}

} // namespace BatidaServidor
