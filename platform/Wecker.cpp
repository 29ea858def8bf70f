#include "platform/Wecker.h"

#include <algorithm>

#include "platform/backend/Wecker.h"

namespace plattform {

Wecker::Wecker() : impl_(backend::weckerErstellen()) {}

void Wecker::wecken() const { backend::wecken(*impl_); }

bool Wecker::warten(std::chrono::nanoseconds frist) const {
  return backend::warten(*impl_, std::max(frist, std::chrono::nanoseconds::zero()));
}

}  // namespace plattform
