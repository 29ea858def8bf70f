// What each backend provides behind platform/Instanzsperre.h: the system's
// mark alone. Only the constructor in platform/Instanzsperre.cpp calls it.
#pragma once

#include <memory>
#include <string_view>

#include "platform/Instanzsperre.h"

namespace plattform::backend {

// Takes the mark `name` (checked already) for this user's session. Null when
// it cannot be taken; `andereKopie` then says whether another living
// process holds it.
Instanzsperre::ImplZeiger instanzsperreNehmen(std::string_view name, bool& andereKopie);

}  // namespace plattform::backend
