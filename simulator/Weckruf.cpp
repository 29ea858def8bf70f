#include "simulator/Weckruf.h"

#include <condition_variable>
#include <mutex>

namespace {
std::mutex sperre;
std::condition_variable geweckt;
bool anstehend = false;
}  // namespace

void Weckruf::wecken() {
  {
    const std::lock_guard<std::mutex> halten(sperre);
    anstehend = true;
  }
  geweckt.notify_one();
}

bool Weckruf::warten(Uhr::time_point bis) {
  std::unique_lock<std::mutex> halten(sperre);
  if (!geweckt.wait_until(halten, bis, [] { return anstehend; })) return false;
  anstehend = false;
  return true;
}
