// The wake-up as an auto-reset event: SetEvent wakes, and the wait that
// sees it signalled takes the wake by resetting it.
#include "platform/backend/Wecker.h"

#include <windows.h>

#include <system_error>

#include "platform/windows/Griff.h"

namespace plattform {

struct Wecker::Impl {
  Griff ereignis;
};

void Wecker::ImplFreigabe::operator()(Impl* impl) const { delete impl; }

namespace backend {

Wecker::ImplZeiger weckerErstellen() {
  Griff ereignis(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!ereignis.gueltig())
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "CreateEvent");
  return Wecker::ImplZeiger(new Wecker::Impl{std::move(ereignis)});
}

void wecken(Wecker::Impl& wecker) { ::SetEvent(wecker.ereignis.h()); }

bool warten(Wecker::Impl& wecker, std::chrono::nanoseconds frist) {
  // Rounded up to whole milliseconds, so the wait never ends before `frist`.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(frist).count();
  const DWORD zeit = ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
  return ::WaitForSingleObject(wecker.ereignis.h(), zeit) == WAIT_OBJECT_0;
}

}  // namespace backend
}  // namespace plattform
