#include "WinAbbild.h"

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "standin-gemeinsam/Zahltext.h"

namespace standin {
namespace {

constexpr std::size_t kSeite = 0x1000;

// Zeroed, writable and part of the image (.bss). Its start depends on the
// size of the code before it, so it is larger than the places need; the
// constructor checks that they all fall inside.
constexpr std::size_t kModulBereich = 0x480000;
alignas(0x1000) std::uint8_t gModul[kModulBereich];

// The lowest and the highest module place (with its size) in use.
constexpr std::uint32_t kErsterOrt = kZeigerPause;
constexpr std::uint32_t kOrtEnde = 0x462819 + 1;

// The blocks sit at fixed low addresses so every pointer fits 32 bits; each
// starts inside a page of its own, allocated alone, with pages between them
// that are never allocated. Wine keeps the host address range from 0x110000
// to 0x68000000 reserved and reads reserved or protected pages there like
// any other (through /proc/<pid>/mem), so the blocks go above it: a page
// there that is released or was never allocated is absent, as on Windows.
constexpr std::uintptr_t kBereichAdresse = 0x70000000;
// Two of Windows' 64 KiB allocation units apart, so one never allocated
// lies between each two.
constexpr std::uint64_t kSeitenAbstand = 0x20000;

[[noreturn]] void scheitern(const std::string& was) {
  throw std::runtime_error(was + " (error " + std::to_string(::GetLastError()) + ")");
}

std::uint32_t modulBasis() {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(::GetModuleHandleA(nullptr)));
}

bool imModul(std::uint64_t ort) {
  const auto anfang = reinterpret_cast<std::uintptr_t>(gModul);
  return ort >= anfang && ort - anfang < kModulBereich;
}

void* alsZeiger(std::uint64_t adresse) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(adresse));
}

}  // namespace

// The array of the module places, and every section of the image that the
// program itself never writes (code, constants): a module offset of our
// program may land in any of them, while the writable rest changes as this
// program runs.
std::vector<std::span<const std::uint8_t>> WinAbbild::modulBereiche() const {
  std::vector<std::span<const std::uint8_t>> bereiche{{gModul, kModulBereich}};
  const auto* bild = reinterpret_cast<const std::uint8_t*>(::GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bild);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(bild + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* abschnitt = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++abschnitt) {
    if ((abschnitt->Characteristics & IMAGE_SCN_MEM_WRITE) != 0) continue;
    bereiche.push_back({bild + abschnitt->VirtualAddress, abschnitt->Misc.VirtualSize});
  }
  return bereiche;
}

void WinAbbild::Freigeber::operator()(void* seite) const { ::VirtualFree(seite, 0, MEM_RELEASE); }

WinAbbild::WinAbbild() : Abbild(modulBasis(), kBereichAdresse, kSeitenAbstand) {
  if (!imModul(std::uint64_t{basis()} + kErsterOrt) ||
      !imModul(std::uint64_t{basis()} + kOrtEnde - 1)) {
    throw std::runtime_error("the module places do not fall inside the image's array: image at " +
                             hexText(basis()) + ", array at " +
                             hexText(reinterpret_cast<std::uintptr_t>(gModul)));
  }
  einrichten();
}

void WinAbbild::seiteAnlegen(Seite s) {
  void* seite =
      ::VirtualAlloc(alsZeiger(seitenAdresse(s)), kSeite, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (seite == nullptr) scheitern("allocate block page " + hexText(seitenAdresse(s)));
  seiten_[static_cast<std::size_t>(s)].reset(seite);
}

void WinAbbild::seiteFreigeben(Seite s) { seiten_[static_cast<std::size_t>(s)].reset(); }

void WinAbbild::seiteSchuetzen(Seite s, bool zugaenglich) {
  DWORD alt = 0;
  ::VirtualProtect(alsZeiger(seitenAdresse(s)), kSeite,
                   zugaenglich ? PAGE_READWRITE : PAGE_NOACCESS, &alt);
}

}  // namespace standin
