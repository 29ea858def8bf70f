// The stand-in simulator seen from outside, the way our program sees a real
// one: values sit at the image offsets and behind its pointers, the image
// starts at the base, the window carries the process id, and focus changes
// and Alt keys are counted.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/Standin.h"

namespace {

using namespace std::chrono_literals;

// ---- the stand-in's memory, read as another process ----

struct Zeile {
  std::uint64_t start;
  std::string pfad;
};

std::vector<Zeile> maps(int pid) {
  std::ifstream datei("/proc/" + std::to_string(pid) + "/maps");
  std::vector<Zeile> zeilen;
  std::string zeile;
  while (std::getline(datei, zeile)) {
    const auto pfad = zeile.find('/');
    zeilen.push_back(
        {std::stoull(zeile, nullptr, 16), pfad == std::string::npos ? "" : zeile.substr(pfad)});
  }
  return zeilen;
}

bool istOmsiExe(const std::string& pfad) {
  const auto schnitt = pfad.rfind('/');
  return schnitt != std::string::npos && pfad.substr(schnitt + 1) == "Omsi.exe";
}

// Starts of every mapping of a file named "Omsi.exe".
std::vector<std::uint64_t> omsiAbbildungen(int pid) {
  std::vector<std::uint64_t> starts;
  for (const Zeile& z : maps(pid)) {
    if (istOmsiExe(z.pfad)) starts.push_back(z.start);
  }
  return starts;
}

bool fremdLesen(int pid, std::uint64_t adresse, void* ziel, std::size_t n) {
  iovec lokal{ziel, n};
  iovec fern{reinterpret_cast<void*>(adresse), n};
  return process_vm_readv(pid, &lokal, 1, &fern, 1, 0) == static_cast<ssize_t>(n);
}

bool fremdSchreiben(int pid, std::uint64_t adresse, const void* quelle, std::size_t n) {
  iovec lokal{const_cast<void*>(quelle), n};
  iovec fern{reinterpret_cast<void*>(adresse), n};
  return process_vm_writev(pid, &lokal, 1, &fern, 1, 0) == static_cast<ssize_t>(n);
}

std::optional<std::uint32_t> zeiger(int pid, std::uint64_t adresse) {
  std::uint32_t wert = 0;
  if (!fremdLesen(pid, adresse, &wert, 4)) return std::nullopt;
  return wert;
}

// A value's place: an offset in the image, then for each further offset one
// 4-byte pointer to follow.
struct Ort {
  const char* name;
  std::vector<std::uint32_t> kette;
  char typ;  // 'i' int32, 'f' float, 'd' double, 'b' byte
  const char* probe;
  const char* fremd;
};

std::optional<std::uint64_t> adresse(int pid, std::uint64_t basis, const Ort& ort) {
  std::uint64_t a = basis + ort.kette[0];
  for (std::size_t i = 1; i < ort.kette.size(); ++i) {
    const auto p = zeiger(pid, a);
    if (!p) return std::nullopt;
    a = *p + ort.kette[i];
  }
  return a;
}

std::vector<std::uint8_t> alsBytes(char typ, const std::string& text) {
  std::vector<std::uint8_t> b(typ == 'd' ? 8 : typ == 'b' ? 1 : 4);
  if (typ == 'i') {
    const auto v = static_cast<std::int32_t>(std::stol(text));
    std::memcpy(b.data(), &v, 4);
  } else if (typ == 'f') {
    const float v = std::strtof(text.c_str(), nullptr);
    std::memcpy(b.data(), &v, 4);
  } else if (typ == 'd') {
    const double v = std::strtod(text.c_str(), nullptr);
    std::memcpy(b.data(), &v, 8);
  } else {
    b[0] = static_cast<std::uint8_t>(std::stoi(text));
  }
  return b;
}

const Ort kOrte[] = {
    {"haltestellen", {0x4614F8, 0x20}, 'i', "17", "18"},
    {"haltestellenzuSpaet", {0x4614F8, 0x24}, 'i', "5", "-6"},
    {"haltestellenzuFrueh", {0x4614F8, 0x28}, 'i', "3", "4"},
    {"gefahreneStrecke", {0x4614F8, 0x2C}, 'i', "123456", "2147483647"},
    {"unfaelle", {0x4614F8, 0x30}, 'i', "2", "0"},
    {"fahrerflucht", {0x4614F8, 0x34}, 'i', "1", "9"},
    {"schwereUnfaelle", {0x4614F8, 0x38}, 'i', "-2147483648", "8"},
    {"verletzteFussgaenger", {0x4614F8, 0x3C}, 'i', "4", "11"},
    {"fahrstil", {0x4614F8, 0x40}, 'd', "87.123456789012345", "0.1"},
    {"fahrgastkomfort1", {0x4614F8, 0x48}, 'i', "77", "78"},
    {"fahrscheinverkaufBewertung2", {0x4614F8, 0x4C}, 'i', "66", "67"},
    {"fahrscheinverkaufBewertung1", {0x4614F8, 0x50}, 'i', "55", "56"},
    {"fahrgastkomfort2", {0x4614F8, 0x54}, 'i', "44", "45"},
    {"ticketsVerkauft", {0x4614F8, 0x58}, 'i', "321", "322"},
    {"einnahmen", {0x4614F8, 0x5C}, 'f', "1234.56", "0.1"},
    {"x", {0x461500, 0x04}, 'f', "-17.25", "299.99"},
    {"y", {0x461500, 0x0C}, 'f', "1e-7", "3.4028235e38"},
    {"zeile45", {0x461500, 0x54}, 'f', "45.5", "-0"},
    {"zeile47", {0x461500, 0x5C}, 'f', "47.75", "2"},
    {"kachel", {0x461500, 0x74}, 'i', "-3", "1000"},
    {"fahrplanaktivInt", {0x461500, 0x65C}, 'i', "0", "1"},
    {"linie", {0x461500, 0x660}, 'i', "133", "62"},
    {"umlauf", {0x461500, 0x664}, 'i', "9", "10"},
    {"trip", {0x461500, 0x668}, 'i', "12", "13"},
    {"pause", {0x459E30, 0x0}, 'b', "1", "0"},
    {"freiesSpiel", {0x461350, 0x3CC, 0x1DC}, 'b', "1", "255"},
    {"kollision1", {0x462801}, 'b', "0", "1"},
    {"kollision2", {0x462802}, 'b', "0", "2"},
    {"kollision3", {0x462803}, 'b', "0", "3"},
    {"kollision4", {0x462804}, 'b', "0", "4"},
    {"ruecksetz", {0x462819}, 'b', "1", "0"},
};

const Ort& ortVon(std::string_view name) {
  return *std::find_if(std::begin(kOrte), std::end(kOrte),
                       [&](const Ort& o) { return o.name == name; });
}

Standin::Optionen ohneFenster(std::uint32_t basis = 0x400000) {
  Standin::Optionen o;
  o.fenster = false;
  o.basis = basis;
  return o;
}

TEST(Standin, ValuesSitAtTheirPlacesAndForeignWritesArrive) {
  Standin s(ohneFenster());
  const auto starts = omsiAbbildungen(s.pid());
  ASSERT_FALSE(starts.empty());
  const std::uint64_t basis = *std::min_element(starts.begin(), starts.end());
  ASSERT_EQ(basis, 0x400000u);
  for (const Ort& ort : kOrte) {
    SCOPED_TRACE(ort.name);
    s.setze(ort.name, ort.probe);
    const auto a = adresse(s.pid(), basis, ort);
    ASSERT_TRUE(a.has_value());
    ASSERT_LT(*a + 8, 0x100000000ull) << "every place must be reachable by a 32-bit pointer";
    const auto erwartet = alsBytes(ort.typ, ort.probe);
    std::vector<std::uint8_t> gelesen(erwartet.size());
    ASSERT_TRUE(fremdLesen(s.pid(), *a, gelesen.data(), gelesen.size()));
    EXPECT_EQ(gelesen, erwartet);

    const auto fremd = alsBytes(ort.typ, ort.fremd);
    ASSERT_TRUE(fremdSchreiben(s.pid(), *a, fremd.data(), fremd.size()));
    EXPECT_EQ(alsBytes(ort.typ, s.lies(ort.name)), fremd);
  }
}

TEST(Standin, RefusesUnknownAndUnfittingLines) {
  Standin s(ohneFenster());
  const std::pair<std::string, std::string> faelle[] = {
      {"get gibtsnicht", "fehler"},
      {"set kachel zwoelf", "fehler"},
      {"set kollision1 256", "fehler"},
      {"set x", "fehler"},
      {"tanzen", "fehler"},
      {"basis", "ok 0x400000"},
      {"pid", "ok " + std::to_string(s.pid())},
  };
  for (const auto& [anfrage, anfang] : faelle) {
    const std::string antwort = s.befehl(anfrage);
    EXPECT_EQ(antwort.rfind(anfang, 0), 0u) << anfrage << " -> " << antwort;
  }
  EXPECT_EQ(s.lies("kachel"), "12") << "a refused set must change nothing";
  EXPECT_EQ(s.lies("kollision1"), "1");
}

TEST(Standin, AnotherBaseCarriesTheWholeImage) {
  for (const std::uint32_t basis : {0x10000000u, 0x00800000u}) {
    SCOPED_TRACE(basis);
    Standin s(ohneFenster(basis));
    EXPECT_EQ(s.basis(), basis);
    const auto starts = omsiAbbildungen(s.pid());
    ASSERT_GE(starts.size(), 2u) << "header, code and data are mapped apart";
    EXPECT_EQ(*std::min_element(starts.begin(), starts.end()), basis);
    s.setze("linie", 33);
    s.setze("freiesSpiel", 1);
    std::int32_t linie = 0;
    const auto a = adresse(s.pid(), basis, ortVon("linie"));
    ASSERT_TRUE(a && fremdLesen(s.pid(), *a, &linie, 4));
    EXPECT_EQ(linie, 33);
    std::uint8_t frei = 0;
    const auto f = adresse(s.pid(), basis, ortVon("freiesSpiel"));
    ASSERT_TRUE(f && fremdLesen(s.pid(), *f, &frei, 1));
    EXPECT_EQ(frei, 1);
  }
}

TEST(Standin, HasAsManyMappingsAsARunningGame) {
  Standin s(ohneFenster());
  const auto zeilen = maps(s.pid());
  std::size_t darunter = 0;
  for (const Zeile& z : zeilen) darunter += z.start < s.basis();
  EXPECT_GE(zeilen.size(), 2000u);
  EXPECT_GE(darunter, 200u) << "a module lookup must walk past mappings below the image";
}

TEST(Standin, TheCounterBlockCanBeWithdrawnAndGivenBack) {
  Standin s(ohneFenster());
  const std::uint64_t wurzel = s.basis() + 0x4614F8;
  const auto vorher = zeiger(s.pid(), wurzel);
  ASSERT_TRUE(vorher.has_value());
  s.setze("haltestellen", 17);
  const std::pair<const char*, bool> zustaende[] = {
      {"unlesbar", true}, {"gesperrt", false}, {"weg", false}};
  for (const auto& [zustand, getGeht] : zustaende) {
    SCOPED_TRACE(zustand);
    ASSERT_EQ(s.befehl(std::string("zaehler ") + zustand), "ok");
    const auto p = zeiger(s.pid(), wurzel);
    ASSERT_TRUE(p.has_value());
    std::int32_t wert = 0;
    EXPECT_FALSE(fremdLesen(s.pid(), *p + 0x20, &wert, 4));
    EXPECT_EQ(s.befehl("get haltestellen").rfind(getGeht ? "ok 17" : "fehler", 0), 0u);
    ASSERT_EQ(s.befehl("zaehler lesbar"), "ok");
    EXPECT_EQ(zeiger(s.pid(), wurzel), vorher);
    ASSERT_TRUE(fremdLesen(s.pid(), *vorher + 0x20, &wert, 4));
    EXPECT_EQ(wert, 17) << "values survive losing the block";
  }
  ASSERT_EQ(s.befehl("zaehlerwurzel 0"), "ok");
  EXPECT_EQ(zeiger(s.pid(), wurzel), 0u);
  ASSERT_EQ(s.befehl("zaehler lesbar"), "ok");
  EXPECT_EQ(zeiger(s.pid(), wurzel), vorher);
}

TEST(Standin, DrivingMovesTheBusUntilThePause) {
  Standin::Optionen o = ohneFenster();
  o.fahren = true;
  Standin s(o);
  const double x = s.liesZahl("x");
  const auto ende = std::chrono::steady_clock::now() + 5s;
  while (s.liesZahl("x") == x && std::chrono::steady_clock::now() < ende) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(s.liesZahl("x"), x);
  while (s.liesInt("gefahreneStrecke") == 0 && std::chrono::steady_clock::now() < ende) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_GT(s.liesInt("gefahreneStrecke"), 0);

  s.setze("pause", 1);
  const std::string stand = s.lies("x") + " " + s.lies("y") + " " + s.lies("kachel");
  std::this_thread::sleep_for(350ms);
  EXPECT_EQ(s.lies("x") + " " + s.lies("y") + " " + s.lies("kachel"), stand);
}

bool gibtEs(const std::string& pfad) { return access(pfad.c_str(), F_OK) == 0; }

TEST(Standin, RemovesItsModuleFileEvenWhenKilled) {
  enum class Ende { quit, toeten, vonAussen };
  for (const Ende wie : {Ende::quit, Ende::toeten, Ende::vonAussen}) {
    SCOPED_TRACE(static_cast<int>(wie));
    Standin s(ohneFenster());
    const std::string antwort = s.befehl("modul");
    ASSERT_EQ(antwort.rfind("ok /", 0), 0u);
    const std::string pfad = antwort.substr(3);
    const std::string verzeichnis = pfad.substr(0, pfad.rfind('/'));
    ASSERT_TRUE(gibtEs(pfad));
    if (wie == Ende::vonAussen) {
      // A request to a dead process fails; it does not end the test program.
      ASSERT_EQ(kill(s.pid(), SIGKILL), 0);
      EXPECT_THROW(s.befehl("pid"), std::runtime_error);
      EXPECT_THROW(s.befehl("pid"), std::runtime_error);
    }
    if (wie != Ende::quit) {
      s.toeten();
      // The directory goes last, removed by a watcher that outlives the kill.
      const auto ende = std::chrono::steady_clock::now() + 5s;
      while (gibtEs(verzeichnis) && std::chrono::steady_clock::now() < ende) {
        std::this_thread::sleep_for(10ms);
      }
    } else {
      ASSERT_EQ(s.befehl("quit"), "ok");
      const int status = s.warten(5s);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_FALSE(gibtEs(pfad));
    EXPECT_FALSE(gibtEs(verzeichnis));
    EXPECT_THROW(s.befehl("pid"), std::runtime_error);
  }
}

// A process with the window but without the simulator's module: its image
// under another name, renamed on request as a game shows its module once it
// has loaded it. Its checksum shows a byte written from outside, here at a
// bare module offset (as a base of 0 would give it), which lies in the
// image's data at this base; its watcher removes the file under its new name.
TEST(Standin, TheImageMayBeNamedOtherwiseAndItsChecksumShowsForeignWrites) {
  Standin::Optionen o = ohneFenster(0x10000);
  o.modul = "Anders.exe";
  Standin s(o);
  EXPECT_TRUE(omsiAbbildungen(s.pid()).empty());
  const std::string vorher = s.pruefsumme();
  EXPECT_EQ(s.pruefsumme(), vorher);
  const std::uint8_t eins = 1;
  ASSERT_TRUE(fremdSchreiben(s.pid(), 0x462801, &eins, 1));
  EXPECT_NE(s.pruefsumme(), vorher);

  EXPECT_EQ(s.befehl("umbenennen a/b").rfind("fehler", 0), 0u);
  ASSERT_EQ(s.befehl("umbenennen Omsi.exe"), "ok");
  const auto starts = omsiAbbildungen(s.pid());
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(*std::min_element(starts.begin(), starts.end()), 0x10000u);
  const std::string pfad = s.befehl("modul").substr(3);
  EXPECT_TRUE(istOmsiExe(pfad));
  const std::string verzeichnis = pfad.substr(0, pfad.rfind('/'));
  s.toeten();
  const auto ende = std::chrono::steady_clock::now() + 5s;
  while (access(verzeichnis.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < ende)
    std::this_thread::sleep_for(10ms);
  EXPECT_NE(access(verzeichnis.c_str(), F_OK), 0) << verzeichnis;
}

// Puts DISPLAY back however the test ends.
class OhneDisplay {
 public:
  OhneDisplay() {
    if (const char* d = std::getenv("DISPLAY")) alt_ = d;
    unsetenv("DISPLAY");
  }
  ~OhneDisplay() {
    if (alt_) setenv("DISPLAY", alt_->c_str(), 1);
  }

 private:
  std::optional<std::string> alt_;
};

TEST(Standin, NeedsADisplayOnlyForTheWindow) {
  OhneDisplay ohne;
  try {
    Standin s;
    FAIL() << "started without a display";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("DISPLAY"), std::string::npos) << e.what();
  }
  const int status = std::system(OMSI_STANDIN_PFAD " </dev/null >/dev/null 2>&1");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  Standin s(ohneFenster());
  EXPECT_EQ(s.befehl("fokus"), "fehler ohne fenster");
}

// ---- the window, seen by another X client ----

struct AnzeigeZu {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using AnzeigeZeiger = std::unique_ptr<Display, AnzeigeZu>;

AnzeigeZeiger anzeigeOeffnen() {
  const char* name = std::getenv("DISPLAY");
  return AnzeigeZeiger(name && *name ? XOpenDisplay(nullptr) : nullptr);
}

std::optional<std::string> texteigenschaft(Display* d, Window w, const char* name) {
  Atom typ;
  int format;
  unsigned long anzahl, rest;
  unsigned char* daten = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &typ,
                         &format, &anzahl, &rest, &daten) != Success ||
      !daten) {
    return std::nullopt;
  }
  std::string text(reinterpret_cast<char*>(daten), anzahl);
  XFree(daten);
  return text;
}

std::optional<long> pidVon(Display* d, Window w) {
  Atom typ;
  int format;
  unsigned long anzahl, rest;
  unsigned char* daten = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &typ,
                         &format, &anzahl, &rest, &daten) != Success ||
      !daten) {
    return std::nullopt;
  }
  const long pid = anzahl == 1 && format == 32 ? *reinterpret_cast<long*>(daten) : -1;
  XFree(daten);
  return pid;
}

// The top-level window with _NET_WM_PID `pid`, or 0.
Window fensterVon(Display* d, int pid) {
  Window wurzel, eltern, *kinder = nullptr;
  unsigned anzahl = 0;
  XQueryTree(d, DefaultRootWindow(d), &wurzel, &eltern, &kinder, &anzahl);
  Window gefunden = 0;
  for (unsigned i = 0; i < anzahl; ++i) {
    if (pidVon(d, kinder[i]) == pid) gefunden = kinder[i];
  }
  if (kinder) XFree(kinder);
  return gefunden;
}

#define BRAUCHT_DISPLAY(d)            \
  AnzeigeZeiger d = anzeigeOeffnen(); \
  if (!d) GTEST_SKIP() << "no X display (DISPLAY unset or unreachable)"

TEST(Standin, TheWindowCarriesTitleAndPid) {
  BRAUCHT_DISPLAY(d);
  const std::pair<const char*, bool> faelle[] = {
      {"Omsi 2", true}, {"Omsi 2 – Linie 62", true}, {"Omsi 2", false}};
  for (const auto& [titel, fenster] : faelle) {
    SCOPED_TRACE(titel);
    Standin::Optionen o;
    o.titel = titel;
    o.fenster = fenster;
    Standin s(o);
    const Window w = fensterVon(d.get(), s.pid());
    EXPECT_EQ(w != 0, fenster);
    if (!w) continue;
    EXPECT_EQ(texteigenschaft(d.get(), w, "WM_NAME"), titel);
    EXPECT_EQ(texteigenschaft(d.get(), w, "_NET_WM_NAME"), titel);
    XWindowAttributes attribute;
    ASSERT_TRUE(XGetWindowAttributes(d.get(), w, &attribute));
    EXPECT_EQ(attribute.map_state, IsViewable) << "mapped before it says bereit";
  }
}

std::map<std::string, int> fokus(Standin& s) {
  std::istringstream teile(s.befehl("fokus"));
  std::map<std::string, int> werte;
  std::string teil;
  teile >> teil;
  EXPECT_EQ(teil, "ok");
  while (teile >> teil) {
    const auto gleich = teil.find('=');
    werte[teil.substr(0, gleich)] = std::stoi(teil.substr(gleich + 1));
  }
  return werte;
}

// Events reach the stand-in asynchronously; ask until `passt` or 3 s.
template <typename Bedingung>
std::map<std::string, int> fokusSobald(Standin& s, Bedingung passt) {
  const auto ende = std::chrono::steady_clock::now() + 3s;
  auto werte = fokus(s);
  while (!passt(werte) && std::chrono::steady_clock::now() < ende) {
    std::this_thread::sleep_for(20ms);
    werte = fokus(s);
  }
  return werte;
}

TEST(Standin, CountsFocusAndAltKeysAlsoBeforeTheFocus) {
  BRAUCHT_DISPLAY(d);
  Display* x = d.get();
  int ereignis, fehler, major, minor;
  ASSERT_TRUE(XTestQueryExtension(x, &ereignis, &fehler, &major, &minor));
  Standin s;
  const Window w = fensterVon(x, s.pid());
  ASSERT_NE(w, 0u);
  XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(x, False);
  const auto vorher = fokusSobald(s, [](auto& f) { return f["fokus"] == 0; });
  ASSERT_EQ(vorher.at("tasten"), 1) << "the server must report keys to the stand-in";

  const KeyCode alt = XKeysymToKeycode(x, XK_Alt_L);
  ASSERT_NE(alt, 0);
  XTestFakeKeyEvent(x, alt, True, CurrentTime);  // pressed before the focus moves
  XSetInputFocus(x, w, RevertToPointerRoot, CurrentTime);
  XTestFakeKeyEvent(x, alt, False, CurrentTime);
  XSync(x, False);
  auto nachher =
      fokusSobald(s, [&](auto& f) { return f["fokus"] == 1 && f["altlos"] > vorher.at("altlos"); });
  EXPECT_EQ(nachher["fokus"], 1);
  EXPECT_EQ(nachher["fokusein"], vorher.at("fokusein") + 1);
  EXPECT_EQ(nachher["altdruck"], vorher.at("altdruck") + 1);
  EXPECT_EQ(nachher["altlos"], vorher.at("altlos") + 1);

  // A key other than Alt is not counted; losing the focus is.
  XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_a), True, CurrentTime);
  XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_a), False, CurrentTime);
  XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(x, False);
  const auto weg = fokusSobald(s, [&](auto& f) { return f["fokus"] == 0; });
  EXPECT_EQ(weg.at("fokus"), 0);
  EXPECT_EQ(weg.at("fokusaus"), nachher["fokusaus"] + 1);
  EXPECT_EQ(weg.at("altdruck"), nachher["altdruck"]);
}

}  // namespace
