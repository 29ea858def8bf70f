// Replacing a file whole: a temporary file beside it, flushed to the disk,
// then moved over the old one in one step.
#include "platform/Datei.h"

#include <windows.h>

#include <string>

#include "platform/windows/Griff.h"

namespace plattform {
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

bool schreibenUndSichern(const std::string& temp, std::string_view inhalt) {
  Griff datei(::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!datei.gueltig()) return false;
  const bool gut = allesSchreiben(datei.h(), inhalt) && ::FlushFileBuffers(datei.h());
  // Closed before the move: a file still open without sharing cannot move.
  return datei.schliessen() && gut;
}

}  // namespace

bool dateiErsetzen(const char* name, std::string_view inhalt) {
  const std::string temp = std::string(name) + ".neu";
  if (schreibenUndSichern(temp, inhalt) &&
      ::MoveFileExA(temp.c_str(), name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  ::DeleteFileA(temp.c_str());
  return false;
}

}  // namespace plattform
