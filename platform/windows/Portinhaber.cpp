// Who holds a port on Windows: the IP helper's TCP tables name the owning
// process of every listening or bound socket, IPv4 and IPv6.
#include <winsock2.h>
// winsock2.h first: the IP helper's tables build on it.
#include <iphlpapi.h>
#include <ws2tcpip.h>

#include <string>
#include <vector>

#include "platform/Netz.h"
#include "platform/backend/Netz.h"
#include "platform/windows/Utf8.h"

namespace plattform {
namespace {

// The owner of `port` in the table of `familie`, 0 when none is found.
template <typename Tabelle>
std::uint32_t inTabelle(ULONG familie, unsigned short port) {
  std::vector<unsigned char> puffer;
  DWORD groesse = 0;
  DWORD code = ERROR_INSUFFICIENT_BUFFER;
  // The table may grow between the two calls.
  for (int versuch = 0; versuch < 4 && code == ERROR_INSUFFICIENT_BUFFER; ++versuch) {
    puffer.resize(groesse);
    code = ::GetExtendedTcpTable(puffer.empty() ? nullptr : puffer.data(), &groesse, FALSE, familie,
                                 TCP_TABLE_OWNER_PID_ALL, 0);
  }
  if (code != NO_ERROR) return 0;
  const auto* tabelle = reinterpret_cast<const Tabelle*>(puffer.data());
  for (DWORD i = 0; i < tabelle->dwNumEntries; ++i) {
    const auto& zeile = tabelle->table[i];
    if (zeile.dwState == static_cast<DWORD>(MIB_TCP_STATE_TIME_WAIT)) continue;
    if (::ntohs(static_cast<u_short>(zeile.dwLocalPort)) == port && zeile.dwOwningPid != 0)
      return zeile.dwOwningPid;
  }
  return 0;
}

}  // namespace

std::string socketFehlerText(int code) {
  wchar_t* text = nullptr;
  const DWORD art =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD n = ::FormatMessageW(art, nullptr, static_cast<DWORD>(code),
                             MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                             reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0)
    n = ::FormatMessageW(art, nullptr, static_cast<DWORD>(code), 0,
                         reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring breit = n > 0 ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) ::LocalFree(text);
  while (!breit.empty() && (breit.back() == L'.' || breit.back() == L'\n' ||
                            breit.back() == L'\r' || breit.back() == L' '))
    breit.pop_back();
  return breit.empty() ? "error " + std::to_string(code) : utf8(breit);
}

namespace backend {

std::uint32_t portInhaber(unsigned short port) {
  const std::uint32_t v4 = inTabelle<MIB_TCPTABLE_OWNER_PID>(AF_INET, port);
  return v4 != 0 ? v4 : inTabelle<MIB_TCP6TABLE_OWNER_PID>(AF_INET6, port);
}

}  // namespace backend
}  // namespace plattform
