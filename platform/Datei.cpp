// Replacing a file whole: a temporary file of the call's own beside it,
// flushed to the disk, then moved over the old one in one step.
#include "platform/Datei.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/Prozesskennung.h"
#include "platform/backend/Datei.h"
#include "platform/backend/Prozesskennung.h"

namespace plattform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEndung = ".neu";
// Names of this process's own taken by files of an earlier process that had
// its id are skipped; this many at most.
constexpr int kHoechstensNamen = 1000;

bool keinName(const char* name) { return name == nullptr || *name == '\0'; }

// Numbers the temporary files of this process, whatever their name.
std::atomic<std::uint64_t> gNaechsteNummer{0};

std::string temporaererName(const char* name, std::uint32_t prozess, std::uint64_t nummer) {
  return std::string(name) + "." + std::to_string(prozess) + "-" + std::to_string(nummer) +
         std::string(kEndung);
}

// Digits up to the end of `text` or up to `ende`; the rest after them.
std::optional<std::uint64_t> zahlVorne(std::string_view& text, char ende) {
  std::uint64_t wert = 0;
  const auto [stelle, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
  if (fehler != std::errc() || stelle == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(stelle - text.data()));
  if (ende != '\0' && (text.empty() || text.front() != ende)) return std::nullopt;
  if (ende != '\0') text.remove_prefix(1);
  return wert;
}

// The process that wrote `eintrag` when it is a temporary file of file
// `datei` (both bare names), else nothing.
std::optional<std::uint32_t> schreiberVon(std::string_view eintrag, std::string_view datei) {
  if (!eintrag.starts_with(datei) || !eintrag.ends_with(kEndung)) return std::nullopt;
  eintrag.remove_prefix(datei.size());
  eintrag.remove_suffix(kEndung.size());
  if (eintrag.empty() || eintrag.front() != '.') return std::nullopt;
  eintrag.remove_prefix(1);
  const std::optional<std::uint64_t> prozess = zahlVorne(eintrag, '-');
  if (!prozess || *prozess == 0 || *prozess > 0xFFFFFFFEu) return std::nullopt;
  if (!zahlVorne(eintrag, '\0') || !eintrag.empty()) return std::nullopt;
  return static_cast<std::uint32_t>(*prozess);
}

// A file name as UTF-8, which every name in a folder has (a narrow string
// in the system's code page need not, on Windows).
std::string utf8(const fs::path& pfad) {
  const std::u8string text = pfad.u8string();
  return std::string(text.begin(), text.end());
}

// A program that ended in the middle of a replacement (a crash, a power
// cut) left its temporary file behind; that of a program that runs, or may,
// is its own business. Whatever the folder holds, the replacement goes on.
void verwaisteEntfernen(const char* name) noexcept {
  try {
    const fs::path pfad(name);
    const std::string datei = utf8(pfad.filename());
    const fs::path ordner = pfad.has_parent_path() ? pfad.parent_path() : fs::path(".");
    const std::uint32_t selbst = backend::eigeneProzessId();
    std::error_code fehler;
    for (fs::directory_iterator e(ordner, fehler), ende; !fehler && e != ende;
         e.increment(fehler)) {
      const std::optional<std::uint32_t> schreiber =
          schreiberVon(utf8(e->path().filename()), datei);
      if (!schreiber || *schreiber == selbst) continue;
      if (backend::startmarkeAbfragen(*schreiber).lage != Prozesslage::beendet) continue;
      std::error_code egal;
      fs::remove(e->path(), egal);
    }
  } catch (const std::exception&) {
    // A name that cannot be converted, or no memory: nothing is removed.
  }
}

}  // namespace

bool dateiErsetzen(const char* name, std::string_view inhalt) {
  if (keinName(name)) return false;
  verwaisteEntfernen(name);
  const std::uint32_t selbst = backend::eigeneProzessId();
  for (int versuch = 0; versuch < kHoechstensNamen; ++versuch) {
    const std::string temp = temporaererName(name, selbst, ++gNaechsteNummer);
    switch (backend::dateiNeuSchreibenUndSichern(temp.c_str(), inhalt)) {
      case backend::Neuanlage::vorhanden:
        continue;
      case backend::Neuanlage::geschrieben:
        if (backend::dateiUmbenennen(temp.c_str(), name)) return true;
        break;
      case backend::Neuanlage::gescheitert:
        break;
    }
    backend::dateiLoeschen(temp.c_str());
    return false;
  }
  return false;
}

bool dateiNeuBenennen(const char* alt, const char* neu) {
  if (keinName(alt) || keinName(neu)) return false;
  return backend::dateiNeuBenennen(alt, neu);
}

}  // namespace plattform
