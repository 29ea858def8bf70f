// A fresh temporary directory that the test works in: the working directory
// is switched to it and restored, and the directory removed, at the end.
#pragma once

#include <filesystem>
#include <string>

class TempVerzeichnis {
 public:
  TempVerzeichnis();
  ~TempVerzeichnis();
  TempVerzeichnis(const TempVerzeichnis&) = delete;
  TempVerzeichnis& operator=(const TempVerzeichnis&) = delete;

  const std::filesystem::path& pfad() const { return pfad_; }

 private:
  std::filesystem::path pfad_;
  std::filesystem::path vorher_;
};

// Whole content of a file, or "<missing>".
std::string dateiInhalt(const std::filesystem::path& pfad);
void dateiSchreiben(const std::filesystem::path& pfad, const std::string& inhalt);
