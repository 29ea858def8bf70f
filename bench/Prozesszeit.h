// What a process of the benchmark costs, from outside: its CPU time so far,
// and the length of a measurement from the environment.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The value of environment variable `name` as a whole number, or `vorgabe`.
inline int zahlAusUmgebung(const char* name, int vorgabe) {
  const char* wert = std::getenv(name);
  return wert != nullptr ? std::atoi(wert) : vorgabe;
}

// CPU time of every thread of process `pid` so far, in nanoseconds.
inline double cpuNanosekunden(pid_t pid) {
  double summe = 0;
  const auto tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double laufzeit = 0;
    schedstat >> laufzeit;
    summe += laufzeit;
  }
  return summe;
}
