// The notification area's icon belongs to a hidden top-level window on a
// thread of its own: the shell sends the icon's clicks to it, a popup menu
// needs a window that can be the foreground one, and only top-level
// windows hear that Explorer has restarted ("TaskbarCreated") or that the
// session ends.
#include "platform/Infobereich.h"

// windows.h first: the shell's headers need its declarations.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/windows/Utf8.h"

namespace plattform {

struct Infobereich::Impl {
  std::vector<Infobereich::Eintrag> menue;
  std::function<void()> schliessen;
  std::mutex mutex;
  std::wstring hinweis;  // under mutex
  HWND fenster = nullptr;
  HICON symbol = nullptr;
  UINT taskleisteNeu = 0;
  std::atomic<bool> abgebaut{false};
  std::thread faden;
};

namespace {

constexpr wchar_t kKlasse[] = L"OmsiServerInfobereich";
constexpr UINT kRueckruf = WM_APP + 1;  // the icon's clicks
constexpr UINT kHinweis = WM_APP + 2;   // a new tooltip
constexpr UINT kAbbauen = WM_APP + 3;   // the object is destroyed
constexpr UINT kSymbolId = 1;

NOTIFYICONDATAW symboldaten(Infobereich::Impl& impl) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = impl.fenster;
  nid.uID = kSymbolId;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = kRueckruf;
  nid.hIcon = impl.symbol;
  const std::lock_guard<std::mutex> lock(impl.mutex);
  const std::size_t n = std::min(impl.hinweis.size(), std::size(nid.szTip) - 1);
  impl.hinweis.copy(nid.szTip, n);
  return nid;
}

void menueZeigen(Infobereich::Impl& impl) {
  HMENU menue = ::CreatePopupMenu();
  if (menue == nullptr) return;
  for (std::size_t i = 0; i < impl.menue.size(); ++i) {
    const Infobereich::Eintrag& e = impl.menue[i];
    const UINT haken = e.haekchen && e.haekchen() ? MF_CHECKED : MF_UNCHECKED;
    ::AppendMenuW(menue, MF_STRING | haken, i + 1,
                  breit(e.textJetzt ? e.textJetzt() : e.text).c_str());
  }
  POINT punkt{};
  ::GetCursorPos(&punkt);
  // Without the foreground the menu would not close on a click elsewhere.
  ::SetForegroundWindow(impl.fenster);
  ::TrackPopupMenu(menue, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, punkt.x, punkt.y, 0, impl.fenster,
                   nullptr);
  ::PostMessageW(impl.fenster, WM_NULL, 0, 0);
  ::DestroyMenu(menue);
}

LRESULT CALLBACK fensterfunktion(HWND fenster, UINT nachricht, WPARAM w, LPARAM l) {
  if (nachricht == WM_NCCREATE) {
    const auto* daten = reinterpret_cast<const CREATESTRUCTW*>(l);
    ::SetWindowLongPtrW(fenster, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(daten->lpCreateParams));
  }
  auto* impl = reinterpret_cast<Infobereich::Impl*>(::GetWindowLongPtrW(fenster, GWLP_USERDATA));
  if (impl == nullptr) return ::DefWindowProcW(fenster, nachricht, w, l);
  if (nachricht == impl->taskleisteNeu && nachricht != 0) {
    NOTIFYICONDATAW nid = symboldaten(*impl);
    ::Shell_NotifyIconW(NIM_ADD, &nid);
    return 0;
  }
  switch (nachricht) {
    case kRueckruf:
      if (l == WM_RBUTTONUP || l == WM_CONTEXTMENU) menueZeigen(*impl);
      if (l == WM_LBUTTONDBLCLK && !impl->menue.empty()) impl->menue.front().aktion();
      return 0;
    case WM_COMMAND: {
      const std::size_t id = LOWORD(w);
      if (id >= 1 && id <= impl->menue.size()) impl->menue[id - 1].aktion();
      return 0;
    }
    case kHinweis: {
      NOTIFYICONDATAW nid = symboldaten(*impl);
      nid.uFlags = NIF_TIP;
      ::Shell_NotifyIconW(NIM_MODIFY, &nid);
      ::SetWindowTextW(fenster, nid.szTip);
      return 0;
    }
    case WM_CLOSE:
      impl->schliessen();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The system ends the program once this returns: the orderly end
      // gets its few seconds here.
      if (w != 0) {
        impl->schliessen();
        for (int i = 0; i < 50 && !impl->abgebaut.load(); ++i) ::Sleep(100);
      }
      return 0;
    case kAbbauen:
      ::DestroyWindow(fenster);
      return 0;
    case WM_DESTROY: {
      NOTIFYICONDATAW nid = symboldaten(*impl);
      ::Shell_NotifyIconW(NIM_DELETE, &nid);
      ::PostQuitMessage(0);
      return 0;
    }
    default:
      return ::DefWindowProcW(fenster, nachricht, w, l);
  }
}

bool fensterMachen(Infobereich::Impl& impl) {
  HINSTANCE modul = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW klasse{};
  klasse.cbSize = sizeof klasse;
  klasse.lpfnWndProc = &fensterfunktion;
  klasse.hInstance = modul;
  klasse.lpszClassName = kKlasse;
  ::RegisterClassExW(&klasse);  // may exist already from an earlier one
  impl.taskleisteNeu = ::RegisterWindowMessageW(L"TaskbarCreated");
  // The program's own icon (resource 1), in the size of the notification
  // area; the system's application icon (IDI_APPLICATION) where it has none.
  impl.symbol = static_cast<HICON>(::LoadImageW(modul, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXSMICON),
                                                ::GetSystemMetrics(SM_CYSMICON), 0));
  if (impl.symbol == nullptr) impl.symbol = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
  std::wstring titel;
  {
    const std::lock_guard<std::mutex> lock(impl.mutex);
    titel = impl.hinweis;
  }
  impl.fenster = ::CreateWindowExW(WS_EX_TOOLWINDOW, kKlasse, titel.c_str(), WS_POPUP, 0, 0, 0, 0,
                                   nullptr, nullptr, modul, &impl);
  return impl.fenster != nullptr;
}

void laufen(Infobereich::Impl& impl, std::promise<bool>& bereit) {
  if (!fensterMachen(impl)) {
    bereit.set_value(false);
    return;
  }
  // Without a taskbar yet (started before Explorer at log-on) the icon
  // comes with its "TaskbarCreated".
  NOTIFYICONDATAW nid = symboldaten(impl);
  ::Shell_NotifyIconW(NIM_ADD, &nid);
  bereit.set_value(true);
  MSG nachricht;
  while (::GetMessageW(&nachricht, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&nachricht);
    ::DispatchMessageW(&nachricht);
  }
}

}  // namespace

void Infobereich::ImplFreigabe::operator()(Impl* impl) const {
  impl->abgebaut.store(true);
  if (impl->fenster != nullptr) ::PostMessageW(impl->fenster, kAbbauen, 0, 0);
  if (impl->faden.joinable()) impl->faden.join();
  if (impl->symbol != nullptr) ::DestroyIcon(impl->symbol);
  delete impl;
}

void Infobereich::hinweisSetzen(const std::string& hinweis) {
  {
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->hinweis = breit(hinweis);
  }
  ::PostMessageW(impl_->fenster, kHinweis, 0, 0);
}

std::unique_ptr<Infobereich> infobereichZeigen(const std::string& hinweis,
                                               std::vector<Infobereich::Eintrag> menue,
                                               std::function<void()> schliessen) {
  Infobereich::ImplZeiger impl(new Infobereich::Impl);
  impl->menue = std::move(menue);
  impl->schliessen = std::move(schliessen);
  impl->hinweis = breit(hinweis);
  std::promise<bool> bereit;
  std::future<bool> fertig = bereit.get_future();
  impl->faden = std::thread([i = impl.get(), &bereit] { laufen(*i, bereit); });
  if (!fertig.get()) return nullptr;  // the thread has ended; the deleter joins it
  return std::make_unique<Infobereich>(std::move(impl));
}

}  // namespace plattform
