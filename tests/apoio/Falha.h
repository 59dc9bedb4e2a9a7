#pragma once

#include <QString>
#include <functional>

// The message of the error `f` raises, empty when it runs through: a test compares the text
// the user would see.
QString falhaDe(const std::function<void()> &f);
