// Reading and writing another process's memory on Linux: a forked child
// whose pages the test sets up (writable, read-only, unmapped), before and
// after it ends.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Kind.h"
#include "platform/Fehler.h"
#include "platform/Prozess.h"

namespace {

using namespace plattform;

constexpr std::size_t kSeite = 4096;

// Pages set up before the fork, so parent and child know the addresses.
struct Seiten {
  char* beschreibbar;  // one page, holds kStart at offset 0
  char* nurLesbar;     // one read-only page, holds kStart at offset 0
  char* luecke;        // one page unmapped again, right after `beschreibbar`
  static constexpr std::uint64_t kStart = 0x1122334455667788ULL;

  Seiten() {
    auto* block = static_cast<char*>(
        ::mmap(nullptr, 3 * kSeite, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (block == MAP_FAILED) std::abort();
    beschreibbar = block;
    luecke = block + kSeite;
    nurLesbar = block + 2 * kSeite;
    std::memcpy(beschreibbar, &kStart, sizeof kStart);
    std::memcpy(nurLesbar, &kStart, sizeof kStart);
    ::munmap(luecke, kSeite);
    ::mprotect(nurLesbar, kSeite, PROT_READ);
  }
  ~Seiten() {
    ::munmap(beschreibbar, kSeite);
    ::munmap(nurLesbar, kSeite);
  }
  static std::uint64_t adresse(const char* p) { return reinterpret_cast<std::uintptr_t>(p); }
};

// The child answers each command (an address) with the 8 bytes it holds there.
void wertMelden(int befehle, int bericht) {
  std::uint64_t adresse;
  while (wertEmpfangen(befehle, adresse)) {
    std::uint64_t wert;
    std::memcpy(&wert, reinterpret_cast<const void*>(adresse), sizeof wert);
    if (!wertSenden(bericht, wert)) return;
  }
}

class Speicher : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent's own copies change after the fork: a read that returned
    // them would show the test reading itself.
    kind_ = std::make_unique<Kind>(wertMelden);
    const std::uint64_t anders = 0;
    std::memcpy(seiten_.beschreibbar, &anders, sizeof anders);
    prozess_ = prozessOeffnen(static_cast<std::uint32_t>(kind_->pid()));
    ASSERT_NE(prozess_, nullptr);
  }
  std::uint64_t wertImKind(const char* p) {
    std::uint64_t wert = 0;
    EXPECT_TRUE(wertSenden(kind_->befehle(), Seiten::adresse(p)));
    EXPECT_TRUE(wertEmpfangen(kind_->bericht(), wert));
    return wert;
  }

  Seiten seiten_;
  std::unique_ptr<Kind> kind_;
  std::shared_ptr<const Prozess> prozess_;
};

TEST_F(Speicher, ReadsAndWritesTheChildsMemory) {
  letztenFehlerSetzen(4711);
  std::uint64_t wert = 0;
  EXPECT_TRUE(
      speicherLesen(prozess_.get(), Seiten::adresse(seiten_.beschreibbar), &wert, sizeof wert));
  EXPECT_EQ(wert, Seiten::kStart);
  const std::uint64_t neu = 0xfeedfacecafebeefULL;
  EXPECT_TRUE(
      speicherSchreiben(prozess_.get(), Seiten::adresse(seiten_.beschreibbar), &neu, sizeof neu));
  EXPECT_EQ(wertImKind(seiten_.beschreibbar), neu);
  EXPECT_EQ(letzterFehler(), 4711u) << "success must leave the last error alone";
}

TEST_F(Speicher, WritesAPageTheChildMayOnlyRead) {
  const std::uint64_t neu = 0x0badc0de0badc0deULL;
  // The plain call cannot do it, so success below is the fallback's work.
  iovec lokal{const_cast<std::uint64_t*>(&neu), sizeof neu};
  iovec fern{seiten_.nurLesbar, sizeof neu};
  errno = 0;
  EXPECT_EQ(::process_vm_writev(kind_->pid(), &lokal, 1, &fern, 1, 0), -1);
  EXPECT_EQ(errno, EFAULT);

  letztenFehlerSetzen(4711);
  EXPECT_TRUE(
      speicherSchreiben(prozess_.get(), Seiten::adresse(seiten_.nurLesbar), &neu, sizeof neu));
  EXPECT_EQ(wertImKind(seiten_.nurLesbar), neu);
  EXPECT_EQ(letzterFehler(), 4711u);
}

TEST_F(Speicher, RangesNotCopiedWholeGive299) {
  struct Bereich {
    const char* was;
    std::uint64_t adresse;
    std::size_t laenge;
  };
  const Bereich bereiche[] = {
      {"unmapped page", Seiten::adresse(seiten_.luecke), 4},
      {"runs into the unmapped page", Seiten::adresse(seiten_.luecke) - 2, 4},
      {"address 0", 0, 4},
      {"wraps around", 0xFFFFFFFFFFFFFFFEULL, 4},
      {"kernel half", 0xFFFF800000000000ULL, 4},
  };
  for (const Bereich& b : bereiche) {
    SCOPED_TRACE(b.was);
    std::array<char, 8> puffer{};
    letztenFehlerSetzen(0);
    EXPECT_FALSE(speicherLesen(prozess_.get(), b.adresse, puffer.data(), b.laenge));
    EXPECT_EQ(letzterFehler(), kTeilkopie);
    letztenFehlerSetzen(0);
    EXPECT_FALSE(speicherSchreiben(prozess_.get(), b.adresse, puffer.data(), b.laenge));
    EXPECT_EQ(letzterFehler(), kTeilkopie);
  }
}

// Several pieces in one read: in their order, up to the first that fails;
// later pieces are left alone.
TEST_F(Speicher, AGatheredReadStopsAtTheFirstPieceThatFails) {
  const std::uint64_t fremd = 0x5a5a5a5a5a5a5a5aULL;
  std::array<std::uint64_t, 4> werte;
  werte.fill(fremd);
  const auto stueck = [&](int i, const char* ort) {
    return Lesestueck{Seiten::adresse(ort), &werte[i], sizeof werte[i]};
  };
  const Lesestueck alle[] = {stueck(0, seiten_.beschreibbar), stueck(1, seiten_.nurLesbar),
                             stueck(2, seiten_.beschreibbar)};
  letztenFehlerSetzen(4711);
  EXPECT_EQ(speicherLesenVerstreut(prozess_.get(), alle), 3u);
  EXPECT_EQ(werte[0], Seiten::kStart);
  EXPECT_EQ(werte[1], Seiten::kStart);
  EXPECT_EQ(werte[2], Seiten::kStart);
  EXPECT_EQ(letzterFehler(), 4711u);

  struct Fall {
    const char* was;
    std::uint64_t drittesStueck;
  };
  for (const Fall& f : {Fall{"unmapped page", Seiten::adresse(seiten_.luecke)},
                        Fall{"wraps around", 0xFFFFFFFFFFFFFFFCULL}}) {
    SCOPED_TRACE(f.was);
    werte.fill(fremd);
    const Lesestueck teile[] = {stueck(0, seiten_.beschreibbar),
                                stueck(1, seiten_.nurLesbar),
                                {f.drittesStueck, &werte[2], 4},
                                stueck(3, seiten_.beschreibbar)};
    letztenFehlerSetzen(0);
    EXPECT_EQ(speicherLesenVerstreut(prozess_.get(), teile), 2u);
    EXPECT_EQ(letzterFehler(), kTeilkopie);
    EXPECT_EQ(werte[1], Seiten::kStart);
    EXPECT_EQ(werte[3], fremd) << "a piece after the failed one was read";
  }
}

TEST(SpeicherOhneProzess, NullProcessGivesInvalidHandle) {
  std::uint32_t wert = 0;
  const Lesestueck stueck{0x1000, &wert, sizeof wert};
  letztenFehlerSetzen(0);
  EXPECT_EQ(speicherLesenVerstreut(nullptr, {&stueck, 1}), 0u);
  EXPECT_EQ(letzterFehler(), kUngueltigerGriff);
  letztenFehlerSetzen(0);
  EXPECT_FALSE(speicherLesen(nullptr, 0x1000, &wert, sizeof wert));
  EXPECT_EQ(letzterFehler(), kUngueltigerGriff);
  letztenFehlerSetzen(0);
  EXPECT_FALSE(speicherSchreiben(nullptr, 0x1000, &wert, sizeof wert));
  EXPECT_EQ(letzterFehler(), kUngueltigerGriff);
}

// A process that ended after it was opened: as a zombie (pid still taken)
// and reaped (pid free for reuse). Neither may be read or written, nor
// opened again.
TEST(SpeicherNachEnde, AProcessThatEndedGives299) {
  for (bool abholen : {false, true}) {
    SCOPED_TRACE(abholen ? "reaped" : "zombie");
    Seiten seiten;
    Kind kind(wertMelden);
    auto prozess = prozessOeffnen(static_cast<std::uint32_t>(kind.pid()));
    ASSERT_NE(prozess, nullptr);
    std::uint64_t wert = 0;
    ASSERT_TRUE(
        speicherLesen(prozess.get(), Seiten::adresse(seiten.beschreibbar), &wert, sizeof wert));
    EXPECT_TRUE(prozessLaeuft(*prozess));
    kind.beenden(abholen);
    EXPECT_FALSE(prozessLaeuft(*prozess));
    // Ended between a check that found it running and a gathered read: the
    // read fails, and the check the caller makes after it says so too.
    const Lesestueck stueck{Seiten::adresse(seiten.beschreibbar), &wert, sizeof wert};
    EXPECT_EQ(speicherLesenVerstreut(prozess.get(), {&stueck, 1}), 0u);
    EXPECT_FALSE(prozessLaeuft(*prozess));
    letztenFehlerSetzen(0);
    EXPECT_FALSE(
        speicherLesen(prozess.get(), Seiten::adresse(seiten.beschreibbar), &wert, sizeof wert));
    EXPECT_EQ(letzterFehler(), kTeilkopie);
    letztenFehlerSetzen(0);
    EXPECT_FALSE(
        speicherSchreiben(prozess.get(), Seiten::adresse(seiten.beschreibbar), &wert, sizeof wert));
    EXPECT_EQ(letzterFehler(), kTeilkopie);
    EXPECT_EQ(prozessOeffnen(static_cast<std::uint32_t>(prozess->id())), nullptr);
  }
}

}  // namespace
