#pragma once

#include <functional>

// Whether the computer's clock is kept in step with an outside time source, as the kernel
// knows it (it is told so by the time synchronisation service). A punch register must keep
// its time close to the legal time; when the clock runs free, people are told.
namespace SincroniaRelogio {

enum class Estado
{
    Sincronizado,
    NaoSincronizado,
    Desconhecido, // the kernel could not be asked
};

Estado estado();

// Replaces the kernel's answer (tests); an empty function asks the kernel again.
void define(std::function<Estado()> fonte);

} // namespace SincroniaRelogio
