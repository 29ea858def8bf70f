// What each backend provides behind platform/Wecker.h.
#pragma once

#include <chrono>

#include "platform/Wecker.h"

namespace plattform::backend {

// A new wake-up object; throws std::system_error when there is none.
Wecker::ImplZeiger weckerErstellen();
void wecken(Wecker::Impl& wecker);
// `frist` is not negative.
bool warten(Wecker::Impl& wecker, std::chrono::nanoseconds frist);

}  // namespace plattform::backend
