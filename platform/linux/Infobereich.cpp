// The Linux program runs as a user service or beside the game without an
// icon of its own: desktops differ too much in their notification areas
// (and GNOME has none), and the live page shows all there is.
#include "platform/Infobereich.h"

namespace plattform {

struct Infobereich::Impl {};

void Infobereich::ImplFreigabe::operator()(Impl* impl) const { delete impl; }

void Infobereich::hinweisSetzen(const std::string&) {}

std::unique_ptr<Infobereich> infobereichZeigen(const std::string&,
                                               std::vector<Infobereich::Eintrag>,
                                               std::function<void()>) {
  return nullptr;
}

}  // namespace plattform
