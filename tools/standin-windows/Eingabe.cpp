#include "Eingabe.h"

#include <cstdio>

namespace standin {

Eingabe::Eingabe() {
  std::thread([this] { lesen(); }).detach();
}

void Eingabe::lesen() {
  std::string zeile;
  for (int c; (c = std::getchar()) != EOF;) {
    if (c != '\n') {
      zeile += static_cast<char>(c);
      continue;
    }
    if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
    std::lock_guard<std::mutex> gesperrt(sperre_);
    zeilen_.push_back(std::move(zeile));
    zeile.clear();
    neu_.notify_one();
  }
  std::lock_guard<std::mutex> gesperrt(sperre_);
  ende_ = true;
  neu_.notify_one();
}

std::optional<std::string> Eingabe::naechste(std::chrono::steady_clock::time_point bis,
                                             bool& ende) {
  std::unique_lock<std::mutex> gesperrt(sperre_);
  neu_.wait_until(gesperrt, bis, [this] { return !zeilen_.empty() || ende_; });
  ende = zeilen_.empty() && ende_;
  if (zeilen_.empty()) return std::nullopt;
  std::string zeile = std::move(zeilen_.front());
  zeilen_.pop_front();
  return zeile;
}

bool zeileSchreiben(const std::string& zeile) {
  return std::fputs((zeile + "\n").c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
}

}  // namespace standin
