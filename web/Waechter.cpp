#include "web/Waechter.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

namespace {

bool gleichOhneFall(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool nurZiffern(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool istIpv4(std::string_view name) {
  for (int teil = 0; teil < 4; ++teil) {
    const std::size_t punkt = teil < 3 ? name.find('.') : name.size();
    if (punkt == std::string_view::npos) return false;
    const std::string_view zahl = name.substr(0, punkt);
    if (!nurZiffern(zahl) || zahl.size() > 3 || std::stoi(std::string(zahl)) > 255) return false;
    name.remove_prefix(teil < 3 ? punkt + 1 : punkt);
  }
  return name.empty();
}

bool istIpv6InKlammern(std::string_view name) {
  if (name.size() < 4 || name.front() != '[' || name.back() != ']') return false;
  const std::string_view innen = name.substr(1, name.size() - 2);
  return innen.find(':') != std::string_view::npos &&
         std::all_of(innen.begin(), innen.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
         });
}

// The name part of a Host header: without ":port"; nothing when the port is
// not a number.
std::optional<std::string_view> hostName(std::string_view host) {
  const std::size_t klammer = host.rfind(']');
  const std::size_t doppelpunkt = host.rfind(':');
  if (doppelpunkt == std::string_view::npos ||
      (klammer != std::string_view::npos && doppelpunkt < klammer))
    return host;
  if (!nurZiffern(host.substr(doppelpunkt + 1))) return std::nullopt;
  return host.substr(0, doppelpunkt);
}

// Suffixes that only a local network's own name service answers (mDNS,
// the home router): a page of another site cannot own such a name.
constexpr std::string_view kLokaleEndungen[] = {
    ".local", ".lan", ".home", ".home.arpa", ".internal", ".localdomain", ".fritz.box"};

// This machine's name, or that name under a local-only suffix
// ("meinpc.fritz.box", "meinpc.local"); of a name given with its domain,
// its first label counts.
bool istDieserRechner(std::string_view name, std::string_view rechner) {
  rechner = rechner.substr(0, rechner.find('.'));
  if (rechner.empty()) return false;
  if (gleichOhneFall(name, rechner)) return true;
  if (name.size() <= rechner.size() || name[rechner.size()] != '.' ||
      !gleichOhneFall(name.substr(0, rechner.size()), rechner))
    return false;
  const std::string_view rest = name.substr(rechner.size());
  return std::any_of(std::begin(kLokaleEndungen), std::end(kLokaleEndungen),
                     [&](std::string_view ende) { return gleichOhneFall(rest, ende); });
}

}  // namespace

bool istIpAdresse(std::string_view name) { return istIpv4(name) || istIpv6InKlammern(name); }

bool befehlErlaubt(std::optional<std::string_view> host, std::optional<std::string_view> origin,
                   std::string_view rechner) {
  if (!host || host->empty()) return false;
  const std::optional<std::string_view> name = hostName(*host);
  if (!name || name->empty()) return false;
  const bool bekannt = istIpAdresse(*name) || gleichOhneFall(*name, "localhost") ||
                       (!rechner.empty() && gleichOhneFall(*name, rechner)) ||
                       istDieserRechner(*name, rechner);
  if (!bekannt) return false;
  if (!origin) return true;
  constexpr std::string_view kSchema = "http://";
  return origin->substr(0, kSchema.size()) == kSchema &&
         gleichOhneFall(origin->substr(kSchema.size()), *host);
}
