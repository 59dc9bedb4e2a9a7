#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

class ArquivoConfiguracao;

// A window's placement as a placement file keeps it: one section per window, holding
//   FormVersion    the placement version, always 0;
//   ShowCmd        1 normal, 2 minimised, 3 maximised;
//   Flags          0, or 2 when a minimised window goes back to maximised when restored;
//   PixelsPerInch  the screen's logical pixels per inch when the placement was taken;
//   MinMaxPos      "x,y,x,y": the minimised and the maximised positions;
//   NormPos        "left,top,right,bottom": the normal (restored) rectangle.
// Both position keys are stored twice: once under the name with the screen size appended,
// as in "NormPos(1024x768)", and once under the plain name. A reader prefers the entry for
// its own screen size, so one file serves a station whose screen resolution changes.
//
// The normal rectangle is the window's client area without the frame that the window
// manager draws, in screen pixels; right and bottom are exclusive (left + width and
// top + height), as in the Windows placement record whose format these files share.
//
// Minimised and maximised positions are chosen by the window manager here and cannot be set
// by a program, so MinMaxPos is always written as "-1,-1,-1,-1" (the record's value for
// "none set") and is not read back.
struct RegistroPosicao
{
    static constexpr int kVersao = 0;

    // ShowCmd values written; a reader also takes 5 and 9 as normal and 6 and 7 as minimised.
    static constexpr int kNormal = 1;
    static constexpr int kMinimizada = 2;
    static constexpr int kMaximizada = 3;
    // Flags: the window is minimised and was maximised before, so it comes back maximised.
    static constexpr int kVoltaMaximizada = 2;

    // Coordinates beyond this (Qt's largest widget size) cannot be a real placement; a
    // rectangle with one of them counts as malformed.
    static constexpr int kLimiteCoordenada = (1 << 24) - 1;

    int modoExibicao = kNormal;
    int sinalizadores = 0;
    int pixelsPorPolegada = 96;
    QRect normal;

    // Writes every key of the record into the section, each at once. A refused write raises
    // the store's Erro ("Unable to write to <path>") and the keys after it are not written.
    void grava(ArquivoConfiguracao &arquivo, const QString &secao, const QSize &tela) const;
};

// What a placement section holds. A value that is missing, empty or malformed (not a
// number, a wrong count of numbers, a number out of range) reads as missing.
struct PosicaoLida
{
    int versao = RegistroPosicao::kVersao; // FormVersion; 0 when missing
    std::optional<int> modoExibicao;       // ShowCmd, as stored
    std::optional<int> sinalizadores;      // Flags
    std::optional<int> pixelsPorPolegada;  // PixelsPerInch
    std::optional<QRect> normal;           // NormPos, the screen-size entry first

    static PosicaoLida le(const ArquivoConfiguracao &arquivo, const QString &secao,
                          const QSize &tela);
};

// The text format of the values. Pure functions: they never throw and take any text.
namespace FormatoPosicao {

inline const QString kFormVersion = QStringLiteral("FormVersion");
inline const QString kShowCmd = QStringLiteral("ShowCmd");
inline const QString kFlags = QStringLiteral("Flags");
inline const QString kPixelsPerInch = QStringLiteral("PixelsPerInch");
inline const QString kMinMaxPos = QStringLiteral("MinMaxPos");
inline const QString kNormPos = QStringLiteral("NormPos");

// A decimal integer with an optional sign, blanks around it allowed; nothing when the text
// is anything else or the number does not fit in an int.
std::optional<int> lerInteiro(QStringView texto);
// Four integers separated by commas, each as lerInteiro reads it.
std::optional<std::array<int, 4>> lerQuatroInteiros(QStringView texto);
// "left,top,right,bottom" with right >= left, bottom >= top and every coordinate within
// RegistroPosicao::kLimiteCoordenada of 0; nothing for any other text.
std::optional<QRect> lerRetangulo(QStringView texto);

// "left,top,right,bottom" of the rectangle, right and bottom exclusive.
QString textoRetangulo(const QRect &retangulo);
// The key's name for one screen size: "NormPos" and 1024 x 768 give "NormPos(1024x768)".
QString chaveDaTela(const QString &chave, const QSize &tela);

} // namespace FormatoPosicao
