#include "simulator/Anbindungsstatus.h"

#include <condition_variable>
#include <mutex>

#include "simulator/Memory.h"

namespace {
std::mutex sperre;
std::condition_variable neuerStand;
Anbindung stand;
}  // namespace

void Anbindungsstatus::melden(const Memory& kopie) {
  {
    const std::lock_guard<std::mutex> halten(sperre);
    stand.angebunden = kopie.angebunden();
    stand.prozessId = stand.angebunden ? kopie.prozessId : 0;
    stand.startmarke = stand.angebunden ? kopie.prozessHandle->startmarke() : 0;
    if (stand.angebunden) stand.gelesen = std::chrono::steady_clock::now();
    ++stand.durchgang;
  }
  neuerStand.notify_all();
}

Anbindung Anbindungsstatus::lesen() {
  const std::lock_guard<std::mutex> halten(sperre);
  return stand;
}

Anbindung Anbindungsstatus::warten(std::uint64_t durchgang, std::chrono::milliseconds frist) {
  std::unique_lock<std::mutex> halten(sperre);
  neuerStand.wait_for(halten, frist, [durchgang] { return stand.durchgang > durchgang; });
  return stand;
}
