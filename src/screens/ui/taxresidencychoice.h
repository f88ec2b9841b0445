#pragma once

#include <functional>

class QWidget;
class TEngineContext;

// The tax residency a screen asks for: the program's country dialog when it
// is given, else a plain list of the countries. 0 when cancelled.
int ChooseTaxResidency(QWidget *parent, const std::function<int(QWidget *, bool)> &chooseCountry,
                       const TEngineContext &engine);
