#include "Prozess.h"

#include <windows.h>

#include <cstdio>

namespace standin {

std::uint32_t unixProzessId() {
  // Wine shows the host's root as drive Z:; /proc/self there is the Wine
  // process itself. Windows has no such file.
  std::FILE* datei = std::fopen("Z:\\proc\\self\\stat", "rb");
  if (datei == nullptr) return 0;
  unsigned long pid = 0;
  const int gelesen = std::fscanf(datei, "%lu", &pid);
  std::fclose(datei);
  return gelesen == 1 ? static_cast<std::uint32_t>(pid) : 0;
}

std::string modulPfad() {
  char pfad[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameA(nullptr, pfad, MAX_PATH);
  return std::string(pfad, n);
}

}  // namespace standin
