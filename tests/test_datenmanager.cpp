#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <type_traits>

#include "core/Datenmanager.h"

namespace {

using D = Datenmanager;
using Liste = D::Liste;

struct Feld {
  const char* name;
  int slot;
  bool zugriff;
};

constexpr Feld kFelder[] = {
#define FELD(typ, name, Stamm, slot, get) {#name, slot, true},
#define OHNE(typ, name, slot) {#name, slot, false},
    OMSI_DATENMANAGER_FELDER(FELD, OHNE)
#undef FELD
#undef OHNE
};

TEST(Datenmanager, EveryFieldHasItsOwnSlotAndAllSlotsAreUsed) {
  std::set<int> slots;
  for (const Feld& f : kFelder) {
    EXPECT_GE(f.slot, 0) << f.name;
    EXPECT_LT(f.slot, D::kAnzahlFelder) << f.name;
    EXPECT_TRUE(slots.insert(f.slot).second) << f.name << " shares slot " << f.slot;
  }
  EXPECT_EQ(slots.size(), static_cast<std::size_t>(D::kAnzahlFelder));
}

TEST(Datenmanager, FieldKindsAsDeclared) {
  int floats = 0, ints = 0, flags = 0, texte = 0, listen = 0;
#define FELD(typ, name, Stamm, slot, get)    \
  floats += std::is_same_v<typ, float>;      \
  ints += std::is_same_v<typ, std::int32_t>; \
  flags += std::is_same_v<typ, bool>;        \
  texte += std::is_same_v<typ, std::string>; \
  listen += std::is_same_v<typ, D::Liste>;
#define OHNE(typ, name, slot) texte += std::is_same_v<typ, std::string>;
  OMSI_DATENMANAGER_FELDER(FELD, OHNE)
#undef FELD
#undef OHNE
  EXPECT_EQ(floats, 11);
  EXPECT_EQ(ints, 19);
  EXPECT_EQ(flags, 78);
  EXPECT_EQ(texte, 21);
  EXPECT_EQ(listen, 2);
}

TEST(Datenmanager, EveryFieldStartsAtItsInitialValue) {
#define FELD(typ, name, Stamm, slot, get) EXPECT_EQ(D::get##Stamm(), typ{}) << #name;
#define OHNE(typ, name, slot)
  OMSI_DATENMANAGER_FELDER(FELD, OHNE)
#undef FELD
#undef OHNE
  // A pending resume, not "nothing pending": the first control step resumes.
  EXPECT_EQ(D::isSollPausieren(), 0);
}

template <typename T>
concept HatFahrplanAktivZugriff = requires {
  T::setFahrplanAktiv;
}
|| requires { T::getFahrplanAktiv; };

TEST(Datenmanager, AccessorNamesFollowTheConvention) {
  static_assert(!HatFahrplanAktivZugriff<D>);
  static_assert(std::is_same_v<decltype(D::isSollPausieren()), std::int32_t>);
  static_assert(std::is_same_v<decltype(D::is0()), bool>);
  static_assert(std::is_same_v<decltype(D::is15_00()), bool>);
  static_assert(std::is_same_v<decltype(D::getAktuelleSchaedenSl()), D::Liste>);
  D::setIbis_oeffnenB(true);
  D::set15_00(true);
  D::setSollPausieren(-1);
  EXPECT_TRUE(D::isIbis_oeffnenB());
  EXPECT_TRUE(D::is15_00());
  EXPECT_EQ(D::isSollPausieren(), -1);
}

TEST(Datenmanager, StringsAndListsGoInAndOutAsCopies) {
  std::string text = "Hauptbahnhof";
  D::setZielhaltestelle(text);
  text[0] = 'X';
  std::string kopie = D::getZielhaltestelle();
  kopie[1] = 'Y';
  EXPECT_EQ(D::getZielhaltestelle(), "Hauptbahnhof");

  D::Liste liste = {"Motor", "Tuer", "Licht"};
  D::setConfigSl(liste);
  liste.push_back("mehr");
  D::Liste gelesen = D::getConfigSl();
  gelesen[0] = "anders";
  EXPECT_EQ(D::getConfigSl(), (D::Liste{"Motor", "Tuer", "Licht"}));
}

TEST(Datenmanager, ConcurrentSetterAndGetterNeverSeeATornString) {
  const std::string a(4096, 'a');
  const std::string b(8192, 'b');
  std::atomic<bool> fertig{false};
  std::atomic<int> geschrieben{0};
  std::thread schreiber([&] {
    while (!fertig) {
      D::setFahrername(geschrieben % 2 ? a : b);
      ++geschrieben;
    }
  });
  // The reader starts once the writer is running and reads while it goes on.
  while (geschrieben == 0) std::this_thread::yield();
  std::size_t zerrissen = 0;  // length of a torn value seen, 0 for none
  for (int i = 0; i < 20000 && zerrissen == 0; ++i) {
    const std::string wert = D::getFahrername();
    if (wert != a && wert != b) zerrissen = wert.size() + 1;
  }
  fertig = true;
  schreiber.join();
  EXPECT_EQ(zerrissen, 0u) << "a torn value was read";
}

TEST(Datenmanager, AccessorsOfDifferentFieldsNeverWaitForEachOther) {
  // Hold one field's mutex on another thread and touch every other field:
  // none of them may block on it.
  for (const Feld& gehalten : kFelder) {
    std::promise<void> gesperrt;
    std::promise<void> loslassen;
    std::thread halter([&] {
      std::lock_guard<std::mutex> halten(D::lock[gehalten.slot]);
      gesperrt.set_value();
      loslassen.get_future().wait();
    });
    gesperrt.get_future().wait();
    auto alle = std::async(std::launch::async, [&] {
#define FELD(typ, name, Stamm, S, get) \
  if (S != gehalten.slot) D::set##Stamm(D::get##Stamm());
#define OHNE(typ, name, slot)
      OMSI_DATENMANAGER_FELDER(FELD, OHNE)
#undef FELD
#undef OHNE
    });
    const bool rechtzeitig = alle.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    loslassen.set_value();
    halter.join();
    ASSERT_TRUE(rechtzeitig) << "an accessor waited on the mutex of " << gehalten.name;
  }
}

TEST(Datenmanager, PauseRequestIsResetOnlyIfItIsStillTheOneCarriedOut) {
  struct Fall {
    std::int32_t gespeichert;
    std::int32_t erledigt;
    bool zurueckgesetzt;
    std::int32_t danach;
  };
  const Fall faelle[] = {
      {1, 1, true, -1}, {0, 0, true, -1}, {0, 1, false, 0}, {1, 0, false, 1}, {-1, 1, false, -1}};
  for (const Fall& f : faelle) {
    D::setSollPausieren(f.gespeichert);
    EXPECT_EQ(D::sollPausierenErledigt(f.erledigt), f.zurueckgesetzt) << f.gespeichert;
    EXPECT_EQ(D::isSollPausieren(), f.danach) << f.gespeichert;
  }
}

}  // namespace
