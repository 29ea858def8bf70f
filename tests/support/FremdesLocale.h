// Switches the process to a German locale, whose printf writes "12,5", so
// that tests can show our texts do not follow the process locale. The C
// library's names for it differ between systems.
#pragma once

#include <clocale>

inline const char* fremdesLocaleSetzen() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "de-DE"}) {
    if (const char* gesetzt = std::setlocale(LC_ALL, name)) return gesetzt;
  }
  return nullptr;
}
