#include "platform/backend/Datei.h"

#include <windows.h>

#include "platform/windows/Griff.h"

namespace plattform::backend {
namespace {

bool allesSchreiben(HANDLE datei, std::string_view inhalt) {
  while (!inhalt.empty()) {
    const DWORD stueck =
        inhalt.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(inhalt.size());
    DWORD geschrieben = 0;
    if (!::WriteFile(datei, inhalt.data(), stueck, &geschrieben, nullptr) || geschrieben == 0) {
      return false;
    }
    inhalt.remove_prefix(geschrieben);
  }
  return true;
}

}  // namespace

Neuanlage dateiNeuSchreibenUndSichern(const char* name, std::string_view inhalt) {
  Griff datei(
      ::CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!datei.gueltig()) {
    const DWORD fehler = ::GetLastError();
    return fehler == ERROR_FILE_EXISTS || fehler == ERROR_ALREADY_EXISTS ? Neuanlage::vorhanden
                                                                         : Neuanlage::gescheitert;
  }
  const bool gut = allesSchreiben(datei.h(), inhalt) && ::FlushFileBuffers(datei.h());
  // Closed before the move: a file still open without sharing cannot move.
  return datei.schliessen() && gut ? Neuanlage::geschrieben : Neuanlage::gescheitert;
}

bool dateiUmbenennen(const char* von, const char* nach) {
  return ::MoveFileExA(von, nach, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool dateiNeuBenennen(const char* alt, const char* neu) {
  // Without MOVEFILE_REPLACE_EXISTING an existing `neu` makes it fail.
  return ::MoveFileExA(alt, neu, MOVEFILE_WRITE_THROUGH) != 0;
}

void dateiLoeschen(const char* name) { ::DeleteFileA(name); }

}  // namespace plattform::backend
