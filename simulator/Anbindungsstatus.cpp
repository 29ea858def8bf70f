#include "simulator/Anbindungsstatus.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "core/Konsole.h"
#include "simulator/Memory.h"

namespace {
std::mutex sperre;
std::condition_variable neuerStand;
Anbindung stand;
std::deque<Anbindungswechsel> wechsel;
std::chrono::milliseconds geduld = std::chrono::minutes(1);
// Since when the attached process's counters have stayed unreadable.
std::chrono::steady_clock::time_point unlesbarSeit{};

// A menu or a map that takes long to load is normal; unreadable counters of
// a game whose window stays there for longer than `geduld` may be a version
// whose places differ. Under the lock.
Anbindungsbefund beurteilen(Anbindungsbefund befund, std::chrono::steady_clock::time_point jetzt) {
  const bool unlesbar = befund.grund == Anbindungsgrund::MenueOderLaden;
  const bool schonVorher = stand.befund.prozessId == befund.prozessId &&
                           (stand.befund.grund == Anbindungsgrund::MenueOderLaden ||
                            stand.befund.grund == Anbindungsgrund::UnerwarteterSpeicher);
  if (!unlesbar) return befund;
  if (!schonVorher) unlesbarSeit = jetzt;
  if (jetzt - unlesbarSeit >= geduld) befund.grund = Anbindungsgrund::UnerwarteterSpeicher;
  return befund;
}

// Under the lock: a changed reason is kept with its time and printed once.
void wechseln(const Anbindungsbefund& befund) {
  if (stand.durchgang > 0 && stand.befund.gleich(befund)) {
    stand.befund.gelesen = befund.gelesen;
    return;
  }
  stand.befund = befund;
  stand.seit = std::chrono::system_clock::now();
  wechsel.push_back({befund, stand.seit});
  if (wechsel.size() > Anbindungsstatus::kVerlauf) wechsel.pop_front();
  konsolenzeile("simulator: " + grundText(befund, false) + " (" + grundCode(befund.grund) + ")");
}
}  // namespace

void Anbindungsstatus::melden(const Memory& kopie) {
  {
    const std::lock_guard<std::mutex> halten(sperre);
    const auto jetzt = std::chrono::steady_clock::now();
    wechseln(beurteilen(kopie.befund(), jetzt));
    stand.angebunden = kopie.angebunden();
    stand.prozessId = stand.angebunden ? kopie.prozessId : 0;
    stand.startmarke = stand.angebunden ? kopie.prozessHandle->startmarke() : 0;
    if (stand.angebunden) stand.gelesen = jetzt;
    ++stand.durchgang;
  }
  neuerStand.notify_all();
}

Anbindung Anbindungsstatus::lesen() {
  const std::lock_guard<std::mutex> halten(sperre);
  return stand;
}

std::vector<Anbindungswechsel> Anbindungsstatus::verlauf() {
  const std::lock_guard<std::mutex> halten(sperre);
  return {wechsel.begin(), wechsel.end()};
}

void Anbindungsstatus::geduldSetzen(std::chrono::milliseconds neu) {
  const std::lock_guard<std::mutex> halten(sperre);
  geduld = neu;
}

Anbindung Anbindungsstatus::warten(std::uint64_t durchgang, std::chrono::milliseconds frist) {
  std::unique_lock<std::mutex> halten(sperre);
  neuerStand.wait_for(halten, frist, [durchgang] { return stand.durchgang > durchgang; });
  return stand;
}
