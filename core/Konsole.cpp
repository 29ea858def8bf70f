#include "core/Konsole.h"

#include <array>
#include <cstdio>
#include <mutex>

namespace {

// A ring: no allocation once each place has held a line as long as the next.
struct Ring {
  std::mutex sperre;
  std::array<Konsolenzeile, kKonsolenzeilen> zeilen;
  std::size_t naechste = 0;
  std::size_t anzahl = 0;
};

Ring& ring() {
  static Ring r;
  return r;
}

}  // namespace

void konsolenzeile(std::string_view text) {
  std::fprintf(stdout, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
  Ring& r = ring();
  const auto jetzt = std::chrono::system_clock::now();
  const std::lock_guard<std::mutex> halten(r.sperre);
  Konsolenzeile& platz = r.zeilen[r.naechste];
  platz.zeit = jetzt;
  platz.text.assign(text);
  r.naechste = (r.naechste + 1) % kKonsolenzeilen;
  if (r.anzahl < kKonsolenzeilen) ++r.anzahl;
}

std::vector<Konsolenzeile> letzteKonsolenzeilen() {
  Ring& r = ring();
  const std::lock_guard<std::mutex> halten(r.sperre);
  std::vector<Konsolenzeile> liste;
  liste.reserve(r.anzahl);
  const std::size_t erste = (r.naechste + kKonsolenzeilen - r.anzahl) % kKonsolenzeilen;
  for (std::size_t i = 0; i < r.anzahl; ++i)
    liste.push_back(r.zeilen[(erste + i) % kKonsolenzeilen]);
  return liste;
}
