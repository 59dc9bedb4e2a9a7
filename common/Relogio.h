#pragma once

#include <QDateTime>
#include <functional>

// The local wall clock. Production reads the system clock; tests set "now" to any moment.
namespace Relogio {

QDateTime agora();

// Replaces the clock; an empty function restores the system clock.
void define(std::function<QDateTime()> fonte);

} // namespace Relogio
