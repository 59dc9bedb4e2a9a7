#pragma once

#include <QColor>

class QWidget;

// The colour sets of a labelled input control: which background and text colours it takes
// when disabled, when it gains the focus (or the mouse is over it) and when it loses it.
// Nothing is stored about which set is shown: each event applies its set anew.
class TadColors
{
public:
    struct ColorPair
    {
        QColor BackColor;
        QColor TextColor;
    };

    // The defaults, taken from the application palette: the window background with grey
    // text when disabled, light blue (166, 202, 240) with the window text in focus, the
    // window background and text out of focus.
    TadColors();

    // False leaves the control's colours alone whatever happens to it.
    bool Active = true;
    ColorPair WhenDisabled;
    ColorPair WhenEnterFocus;
    ColorPair WhenExitFocus;

    // Gives the control the pair's background and text colours, when Active.
    void aplica(QWidget &controle, const ColorPair &cores) const;
};
