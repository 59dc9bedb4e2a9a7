#pragma once

#include <QString>
#include <array>

// The version record of a program file: the fixed part (the thirteen 32-bit words of the
// record's fixed block: signature, structure version, file version high and low, product
// version high and low, flags mask, flags, operating system, file type, file subtype, file
// date high and low), the first translation and the twelve texts of its string block.
// A file without a version record gives the empty record: zeros and empty texts.
struct TDWFileInfo
{
    std::array<quint32, 13> FixedInfo{};
    quint16 Language = 0;
    quint16 CodePage = 0;
    QString Comments;
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFilename;
    QString PrivateBuild;
    QString ProductName;
    QString ProductVersion;
    QString SpecialBuild;
};

// Reads the version record that the file at that path carries (the format is described in
// RegistroVersao.h). A file that cannot be read, is no ELF file, carries no record or a
// truncated or damaged one gives the empty record. Only the first translation counts: its
// language and code page name the string block that the twelve texts come from.
TDWFileInfo ReadFileInfo(const QString &caminho);

// The value of one key in one translation's string block of the version data (a section's
// bytes, as ReadFileInfo reads them), or the empty text when the data hold no whole record,
// no such translation or no such key. The translation is named by its language and code page
// as eight hexadecimal digits ("041604E4", letters in either case); keys match exactly.
QString QueryFileInfoString(const QByteArray &dadosVersao, const QString &traducao,
                            const QString &chave);
