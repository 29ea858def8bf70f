#include "platform/windows/Utf8.h"

#include <windows.h>

namespace plattform {

std::wstring breit(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
  return text;
}

std::string utf8(std::wstring_view breit) {
  if (breit.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, breit.data(), static_cast<int>(breit.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, breit.data(), static_cast<int>(breit.size()), text.data(), n,
                        nullptr, nullptr);
  return text;
}

}  // namespace plattform
