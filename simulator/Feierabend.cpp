#include "simulator/Feierabend.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "simulator/Weckruf.h"

namespace {

std::atomic<bool> gAngeordnet{false};
std::mutex gMutex;
std::condition_variable gSignal;

}  // namespace

void Feierabend::anordnen() {
  {
    const std::lock_guard<std::mutex> lock(gMutex);
    gAngeordnet.store(true);
  }
  gSignal.notify_all();
  Weckruf::wecken();
}

bool Feierabend::angeordnet() { return gAngeordnet.load(); }

bool Feierabend::warten(std::chrono::milliseconds dauer) {
  std::unique_lock<std::mutex> lock(gMutex);
  return gSignal.wait_for(lock, dauer, [] { return gAngeordnet.load(); });
}
