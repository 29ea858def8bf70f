#include "Zahltext.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace standin {
namespace {

template <typename T>
T holen(const std::uint8_t* ort) {
  T wert;
  std::memcpy(&wert, ort, sizeof wert);
  return wert;
}

template <typename T>
void ablegen(T wert, std::uint8_t* ziel) {
  std::memcpy(ziel, &wert, sizeof wert);
}

bool ganzzahlLesen(const std::string& text, long long min, long long max, long long& wert) {
  errno = 0;
  char* ende = nullptr;
  wert = std::strtoll(text.c_str(), &ende, 0);
  return errno == 0 && ende != text.c_str() && *ende == '\0' && wert >= min && wert <= max;
}

template <typename T>
bool gleitLesen(const std::string& text, T (*umwandeln)(const char*, char**), T& wert) {
  char* ende = nullptr;
  wert = umwandeln(text.c_str(), &ende);
  return ende != text.c_str() && *ende == '\0';
}

}  // namespace

std::size_t typGroesse(Typ typ) {
  switch (typ) {
    case Typ::i32:
      return 4;
    case Typ::f32:
      return 4;
    case Typ::f64:
      return 8;
    case Typ::u8:
      return 1;
  }
  return 0;
}

std::string alsText(Typ typ, const std::uint8_t* ort) {
  char puffer[64];
  switch (typ) {
    case Typ::i32:
      std::snprintf(puffer, sizeof puffer, "%d", holen<std::int32_t>(ort));
      break;
    case Typ::f32:
      std::snprintf(puffer, sizeof puffer, "%.9g", static_cast<double>(holen<float>(ort)));
      break;
    case Typ::f64:
      std::snprintf(puffer, sizeof puffer, "%.17g", holen<double>(ort));
      break;
    case Typ::u8:
      std::snprintf(puffer, sizeof puffer, "%u", static_cast<unsigned>(*ort));
      break;
  }
  return puffer;
}

bool ausText(Typ typ, std::string_view text, std::uint8_t* ziel) {
  const std::string t(text);
  long long ganz = 0;
  float f = 0;
  double d = 0;
  switch (typ) {
    case Typ::i32:
      if (!ganzzahlLesen(t, INT32_MIN, UINT32_MAX, ganz)) return false;
      ablegen(static_cast<std::uint32_t>(ganz), ziel);
      return true;
    case Typ::u8:
      if (!ganzzahlLesen(t, 0, 255, ganz)) return false;
      *ziel = static_cast<std::uint8_t>(ganz);
      return true;
    case Typ::f32:
      if (!gleitLesen<float>(t, std::strtof, f)) return false;
      ablegen(f, ziel);
      return true;
    case Typ::f64:
      if (!gleitLesen<double>(t, std::strtod, d)) return false;
      ablegen(d, ziel);
      return true;
  }
  return false;
}

double alsZahl(Typ typ, const std::uint8_t* ort) {
  switch (typ) {
    case Typ::i32:
      return holen<std::int32_t>(ort);
    case Typ::f32:
      return holen<float>(ort);
    case Typ::f64:
      return holen<double>(ort);
    case Typ::u8:
      return *ort;
  }
  return 0;
}

void ausZahl(Typ typ, double wert, std::uint8_t* ziel) {
  switch (typ) {
    case Typ::i32:
      ablegen(static_cast<std::int32_t>(std::lround(wert)), ziel);
      break;
    case Typ::f32:
      ablegen(static_cast<float>(wert), ziel);
      break;
    case Typ::f64:
      ablegen(wert, ziel);
      break;
    case Typ::u8:
      *ziel = static_cast<std::uint8_t>(std::lround(wert));
      break;
  }
}

std::string hexText(std::uint64_t wert) {
  char puffer[32];
  std::snprintf(puffer, sizeof puffer, "0x%llx", static_cast<unsigned long long>(wert));
  return puffer;
}

}  // namespace standin
