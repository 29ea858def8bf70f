// Top-level windows and synthetic keyboard input through the window manager
// of the calling desktop.
#include "platform/Fenster.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend/Fenster.h"

namespace plattform {
namespace {

HWND hwnd(Fenster fenster) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(fenster)); }

Fenster wert(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

// The window's whole title, or nothing when it has none or is gone.
std::string titelVon(HWND h) {
  const int laenge = ::GetWindowTextLengthA(h);
  if (laenge <= 0) return {};
  std::string titel(static_cast<std::size_t>(laenge) + 1, '\0');
  const int kopiert = ::GetWindowTextA(h, titel.data(), laenge + 1);
  titel.resize(kopiert > 0 ? static_cast<std::size_t>(kopiert) : 0);
  return titel;
}

struct Suche {
  std::string_view titel;
  bool alle = false;  // every window with the title, or the first
  std::vector<HWND> gefunden;
};

// EnumWindows goes through the top-level windows from the top of the stack
// down, the order in which FindWindow looks.
BOOL CALLBACK vergleichen(HWND h, LPARAM daten) {
  auto* suche = reinterpret_cast<Suche*>(daten);
  if (titelVon(h) != suche->titel) return TRUE;
  suche->gefunden.push_back(h);
  return suche->alle ? TRUE : FALSE;
}

std::uint32_t besitzer(HWND h) {
  DWORD pid = 0;
  if (::GetWindowThreadProcessId(h, &pid) == 0) return 0;
  return pid;
}

}  // namespace

bool fensterAenderungenGefolgt() { return false; }
std::uint64_t fensterStand() { return 0; }
void fensterAenderungMelden(void (*)()) {}

// FindWindow asks the system every time: there is nothing to follow.
Fenster fensterFinden(std::string_view titel, Frische) {
  const std::string gesucht(titel);
  // FindWindow ignores case; its hit is taken only when the bytes match,
  // otherwise every top-level window is compared.
  HWND h = ::FindWindowA(nullptr, gesucht.c_str());
  if (h == nullptr) return 0;
  if (titelVon(h) == titel) return wert(h);
  Suche suche{titel, false, {}};
  ::EnumWindows(vergleichen, reinterpret_cast<LPARAM>(&suche));
  return suche.gefunden.empty() ? 0 : wert(suche.gefunden.front());
}

// Without a window of the title (in any case) there is nothing to go
// through: while no simulator runs, a search costs one FindWindow.
std::vector<Fensterfund> fensterAlleFinden(std::string_view titel, Frische) {
  const std::string gesucht(titel);
  if (::FindWindowA(nullptr, gesucht.c_str()) == nullptr) return {};
  Suche suche{titel, true, {}};
  ::EnumWindows(vergleichen, reinterpret_cast<LPARAM>(&suche));
  std::vector<Fensterfund> funde;
  for (HWND h : suche.gefunden) funde.push_back({wert(h), besitzer(h)});
  return funde;
}

bool fensterGilt(const Fensterfund& fund, std::string_view titel) {
  const HWND h = hwnd(fund.fenster);
  return fund.fenster != 0 && ::IsWindow(h) && besitzer(h) == fund.prozessId &&
         titelVon(h) == titel;
}

std::uint32_t backend::fensterProzessId(Fenster fenster) { return besitzer(hwnd(fenster)); }

bool backend::fensterNachVorne(Fenster fenster) {
  HWND h = hwnd(fenster);
  // A minimised window stays minimised in the foreground. Restored without
  // waiting for the window's thread, which may be busy or hung.
  if (::IsIconic(h)) ::ShowWindowAsync(h, SW_RESTORE);
  return ::SetForegroundWindow(h) != 0;
}

unsigned backend::altTasteSenden(const Tastenereignis* ereignisse, std::size_t anzahl) {
  INPUT eingaben[2] = {};
  anzahl = std::min(anzahl, std::size(eingaben));
  for (std::size_t i = 0; i < anzahl; ++i) {
    eingaben[i].type = INPUT_KEYBOARD;
    eingaben[i].ki.wVk = VK_MENU;
    eingaben[i].ki.dwFlags = ereignisse[i] == Tastenereignis::loslassen ? KEYEVENTF_KEYUP : 0;
  }
  // One call: the system inserts its events with no other input between.
  return ::SendInput(static_cast<UINT>(anzahl), eingaben, sizeof(INPUT));
}

unsigned fensterNachVorneHolen(Fenster fenster) {
  // The Alt tap makes this program the one that took part in the last
  // input, which lets it hand over the foreground. A window that has it
  // already needs none: there a bare Alt would open the window menu.
  const bool schonVorne = fenster != 0 && ::GetForegroundWindow() == hwnd(fenster);
  const unsigned gesendet = schonVorne ? 0 : altTasteSenden(AltTaste::tippen);
  fensterNachVorne(fenster);
  return gesendet;
}

}  // namespace plattform
