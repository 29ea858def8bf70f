#include "platform/Instanzsperre.h"

#include <algorithm>

#include "platform/backend/Instanzsperre.h"

namespace plattform {
namespace {

// Letters, digits and '-' mean the same in every system's namespace of
// names; anything else (a backslash on Windows) could name something else.
bool nameGueltig(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

Instanzsperre::Instanzsperre(std::string_view name) {
  if (nameGueltig(name)) impl_ = backend::instanzsperreNehmen(name, andereKopie_);
}

}  // namespace plattform
