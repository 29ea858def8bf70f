#include "TempVerzeichnis.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

TempVerzeichnis::TempVerzeichnis() : vorher_(std::filesystem::current_path()) {
  std::string muster = (std::filesystem::temp_directory_path() / "omsi-test-XXXXXX").string();
  if (::mkdtemp(muster.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  pfad_ = muster;
  std::filesystem::current_path(pfad_);
}

TempVerzeichnis::~TempVerzeichnis() {
  std::error_code fehler;
  std::filesystem::current_path(vorher_, fehler);
  std::filesystem::remove_all(pfad_, fehler);
}

std::string dateiInhalt(const std::filesystem::path& pfad) {
  std::ifstream datei(pfad, std::ios::binary);
  if (!datei) return "<missing>";
  std::ostringstream inhalt;
  inhalt << datei.rdbuf();
  return inhalt.str();
}

void dateiSchreiben(const std::filesystem::path& pfad, const std::string& inhalt) {
  std::ofstream datei(pfad, std::ios::binary | std::ios::trunc);
  datei << inhalt;
}
