#include "fahrtenbuch/Zeit.h"

#include <cstdio>

std::string utcText(Zeitpunkt zeitpunkt) {
  using namespace std::chrono;
  const auto ms = floor<milliseconds>(zeitpunkt);
  const auto tag = floor<days>(ms);
  const year_month_day datum(tag);
  const hh_mm_ss<milliseconds> uhr(ms - tag);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<int>(datum.year()), static_cast<unsigned>(datum.month()),
                static_cast<unsigned>(datum.day()), static_cast<int>(uhr.hours().count()),
                static_cast<int>(uhr.minutes().count()), static_cast<int>(uhr.seconds().count()),
                static_cast<int>(uhr.subseconds().count()));
  return text;
}
