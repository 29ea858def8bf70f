#include "TempVerzeichnis.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

TempVerzeichnis::TempVerzeichnis() : vorher_(std::filesystem::current_path()) {
  std::random_device zufall;
  for (int versuch = 0; versuch < 100; ++versuch) {
    const auto name = "omsi-test-" + std::to_string(zufall()) + std::to_string(zufall());
    pfad_ = std::filesystem::temp_directory_path() / name;
    if (std::filesystem::create_directory(pfad_)) {
      std::filesystem::current_path(pfad_);
      return;
    }
  }
  throw std::runtime_error("no temporary directory could be created");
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
