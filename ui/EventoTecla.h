#pragma once

#include <QKeyEvent>
#include <functional>

// The key-down event of the program's input controls: an assignable handler that the control
// calls with every key press before handling the key itself. The handler swallows the key by
// setting `tratada`; the control then does nothing more with it.
//
// The Enter-key navigation (TMREnter) asks a control whether it offers this event and whether
// a handler is assigned: Enter is left alone in a control whose handler deals with it.
class EventoTecla
{
public:
    using Tratador = std::function<void(QKeyEvent *evento, bool &tratada)>;

    virtual ~EventoTecla() = default;

    Tratador aoPressionarTecla;

    bool temAoPressionarTecla() const { return static_cast<bool>(aoPressionarTecla); }

protected:
    // Runs the assigned handler, if any; true when it swallowed the key.
    bool disparaAoPressionarTecla(QKeyEvent *evento)
    {
        if (!aoPressionarTecla)
            return false;
        bool tratada = false;
        aoPressionarTecla(evento, tratada);
        if (tratada)
            evento->accept();
        return tratada;
    }
};
