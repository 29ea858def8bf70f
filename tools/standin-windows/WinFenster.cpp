#include "WinFenster.h"

#include <atomic>
#include <future>
#include <stdexcept>

namespace standin {
namespace {

constexpr char kKlasse[] = "OmsiStandinFenster";

// Written by the window thread, read by the main thread.
struct Zaehlung {
  std::atomic<unsigned> fokusEin{0};
  std::atomic<unsigned> fokusAus{0};
  std::atomic<unsigned> altDruck{0};
  std::atomic<unsigned> altLos{0};
  std::atomic<unsigned> aktiviert{0};
  std::atomic<bool> haken{false};
};
Zaehlung gZaehlung;

bool istAlt(DWORD taste) { return taste == VK_MENU || taste == VK_LMENU || taste == VK_RMENU; }

LRESULT CALLBACK tastenHaken(int code, WPARAM art, LPARAM daten) {
  if (code == HC_ACTION) {
    const auto* taste = reinterpret_cast<const KBDLLHOOKSTRUCT*>(daten);
    if (istAlt(taste->vkCode)) {
      const bool los = (taste->flags & LLKHF_UP) != 0;
      ++(los ? gZaehlung.altLos : gZaehlung.altDruck);
    }
  }
  return ::CallNextHookEx(nullptr, code, art, daten);
}

LRESULT CALLBACK fensterProzedur(HWND h, UINT nachricht, WPARAM w, LPARAM l) {
  switch (nachricht) {
    case WM_SETFOCUS:
      ++gZaehlung.fokusEin;
      break;
    case WM_KILLFOCUS:
      ++gZaehlung.fokusAus;
      break;
    case WM_ACTIVATE:
      if (LOWORD(w) != WA_INACTIVE) ++gZaehlung.aktiviert;
      break;
    case WM_CLOSE:
      ::DestroyWindow(h);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(h, nachricht, w, l);
}

HWND fensterAnlegen(const std::string& titel) {
  WNDCLASSA klasse{};
  klasse.lpfnWndProc = fensterProzedur;
  klasse.hInstance = ::GetModuleHandleA(nullptr);
  klasse.lpszClassName = kKlasse;
  klasse.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  klasse.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  ::RegisterClassA(&klasse);
  return ::CreateWindowExA(0, kKlasse, titel.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640,
                           400, nullptr, nullptr, klasse.hInstance, nullptr);
}

}  // namespace

WinFenster::WinFenster(const std::string& titel) {
  std::promise<HWND> fertig;
  auto ergebnis = fertig.get_future();
  faden_ = std::thread([this, titel, &fertig] {
    HWND h = fensterAnlegen(titel);
    HHOOK haken =
        h ? ::SetWindowsHookExA(WH_KEYBOARD_LL, tastenHaken, ::GetModuleHandleA(nullptr), 0)
          : nullptr;
    gZaehlung.haken = haken != nullptr;
    if (h) {
      ::ShowWindow(h, SW_SHOWNORMAL);
      ::UpdateWindow(h);
      ::SetForegroundWindow(h);
    }
    fertig.set_value(h);
    if (!h) return;
    MSG nachricht;
    while (::GetMessageA(&nachricht, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&nachricht);
      ::DispatchMessageA(&nachricht);
    }
    if (haken) ::UnhookWindowsHookEx(haken);
  });
  hwnd_ = ergebnis.get();
  if (hwnd_ == nullptr) {
    faden_.join();
    throw std::runtime_error("cannot create the window (error " + std::to_string(::GetLastError()) +
                             ")");
  }
}

WinFenster::~WinFenster() {
  ::PostMessageA(hwnd_, WM_CLOSE, 0, 0);
  faden_.join();
}

Fokusbericht WinFenster::fokus() {
  // Answered only once the window thread has taken what was sent before.
  DWORD_PTR egal = 0;
  ::SendMessageTimeoutA(hwnd_, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &egal);
  Fokusbericht b;
  b.hatFokus = ::GetForegroundWindow() == hwnd_;
  b.fokusEin = gZaehlung.fokusEin;
  b.fokusAus = gZaehlung.fokusAus;
  b.altDruck = gZaehlung.altDruck;
  b.altLos = gZaehlung.altLos;
  b.tastenSichtbar = gZaehlung.haken;
  b.aktiviert = gZaehlung.aktiviert;
  return b;
}

}  // namespace standin
