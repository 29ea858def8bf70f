// Part of every test program: when CTest hands the test a display of its own
// (the "anzeigen" resource of the resource file ./test writes, one Xvfb per
// entry, id "x91" for ":91"), DISPLAY names it before anything else runs, so
// the test and every process it starts use that display alone. Tests on
// different displays then run at once without seeing each other's windows.
// Without an allocation (ctest run without that file) DISPLAY stays
// as it is.
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The display of an allocation "id:x91,slots:1", or "" for anything else.
std::string displayAus(std::string_view zuteilung) {
  constexpr std::string_view kVorne = "id:x";
  if (zuteilung.substr(0, kVorne.size()) != kVorne) return "";
  zuteilung.remove_prefix(kVorne.size());
  const std::string_view nummer = zuteilung.substr(0, zuteilung.find(','));
  if (nummer.empty() || nummer.find_first_not_of("0123456789") != std::string_view::npos) {
    return "";
  }
  return ":" + std::string(nummer);
}

// CTest names each group's resources in CTEST_RESOURCE_GROUP_<n> and the
// allocation of a type in CTEST_RESOURCE_GROUP_<n>_<TYPE>.
bool anzeigeWaehlen() {
  const char* anzahl = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
  if (anzahl == nullptr) return false;
  for (int gruppe = 0; gruppe < std::atoi(anzahl); ++gruppe) {
    const std::string name = "CTEST_RESOURCE_GROUP_" + std::to_string(gruppe) + "_ANZEIGEN";
    const char* zuteilung = std::getenv(name.c_str());
    if (zuteilung == nullptr) continue;
    const std::string display = displayAus(zuteilung);
    if (display.empty()) return false;
    return ::setenv("DISPLAY", display.c_str(), 1) == 0;
  }
  return false;
}

[[maybe_unused]] const bool gewaehlt = anzeigeWaehlen();

}  // namespace
