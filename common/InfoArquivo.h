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
