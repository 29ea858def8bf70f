// Stands in for netsh and PowerShell in the installer's test (the firewall
// cannot be checked under Wine): put in their place, it appends its command
// line, exactly as the installer passed it, to the file that
// OMSI_BEFEHLSPROTOKOLL names, prints OMSI_BEFEHLSAUSGABE and ends with the
// code OMSI_BEFEHLSERGEBNIS (0 when unset).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string bytes(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), n, nullptr, nullptr);
  bytes.pop_back();
  return bytes;
}

}  // namespace

int main() {
  const char* protokoll = std::getenv("OMSI_BEFEHLSPROTOKOLL");
  if (protokoll == nullptr) return 3;
  std::FILE* datei = std::fopen(protokoll, "ab");
  if (datei == nullptr) return 3;
  std::fprintf(datei, "%s\n", utf8(::GetCommandLineW()).c_str());
  if (std::fclose(datei) != 0) return 3;
  if (const char* ausgabe = std::getenv("OMSI_BEFEHLSAUSGABE")) std::printf("%s\r\n", ausgabe);
  const char* ergebnis = std::getenv("OMSI_BEFEHLSERGEBNIS");
  return ergebnis != nullptr ? std::atoi(ergebnis) : 0;
}
