#include "web/Verteiler.h"

#include "simulator/Anbindungsstatus.h"
#include "simulator/Memory.h"
#include "web/JsonText.h"
#include "web/Zustand.h"

using Uhr = std::chrono::steady_clock;

class Verteiler::Platz {
 public:
  explicit Platz(Verteiler& verteiler) : verteiler_(verteiler) {}
  ~Platz() { verteiler_.abmelden(); }
  Platz(const Platz&) = delete;
  Platz& operator=(const Platz&) = delete;

 private:
  Verteiler& verteiler_;
};

Verteiler::Verteiler(std::size_t hoechstens, std::function<void()> neu)
    : hoechstens_(hoechstens),
      neu_(std::move(neu)),
      letztes_(std::make_shared<const Ereignis>()),
      text_(std::make_unique<Zustandstext>()),
      thread_([this] { laufen(); }) {}

Verteiler::~Verteiler() {
  {
    const std::lock_guard<std::mutex> halten(sperre_);
    ende_ = true;
  }
  geweckt_.notify_all();
  thread_.join();
}

std::shared_ptr<Verteiler::Platz> Verteiler::anmelden() {
  {
    const std::lock_guard<std::mutex> halten(sperre_);
    if (ende_ || offen_ >= hoechstens_) return nullptr;
    ++offen_;
  }
  geweckt_.notify_all();
  return std::make_shared<Platz>(*this);
}

void Verteiler::abmelden() {
  const std::lock_guard<std::mutex> halten(sperre_);
  --offen_;
}

std::optional<Uhr::time_point> Verteiler::positionGelesen() const {
  const Uhr::rep ticks = positionGelesen_.load();
  if (ticks == 0) return std::nullopt;
  return Uhr::time_point(Uhr::duration(ticks));
}

bool Verteiler::positionLesen(Memory& kopie) {
  const bool position = kopie.positionAktualisieren();
  if (!kopie.angebunden() || !kopie.linieAktualisieren() || !position) return false;
  positionGelesen_.store(Uhr::now().time_since_epoch().count());
  return true;
}

std::string Verteiler::jetzt() const {
  const Uhr::time_point jetzt = Uhr::now();
  return text_->lesen(Zustandswerte(Anbindungsstatus::lesen(), jetzt, positionGelesen()), jetzt);
}

std::string Verteiler::abfragen() {
  // Values read within the last period (by a stream's thread while one is
  // open, or for an earlier request) are as fresh as a stream's: a client
  // that polls many times a second costs one read a period.
  const std::optional<Uhr::time_point> gelesen = positionGelesen();
  if (!gelesen || Uhr::now() - *gelesen > kPeriode) {
    // Through the attachment the polling thread holds, when it holds one:
    // a request costs one gathered read and never waits on a window search
    // (with no simulator attached there is nothing to read).
    Memory kopie = Memory::anbindungUebernehmen();
    std::uint32_t wurzel = stellungWurzel_.load();
    if (kopie.stellungLesen(wurzel)) positionGelesen_.store(Uhr::now().time_since_epoch().count());
    stellungWurzel_.store(wurzel);
  }
  return jetzt();
}

std::shared_ptr<const Verteiler::Ereignis> Verteiler::letztes() const {
  const std::lock_guard<std::mutex> halten(sperre_);
  return letztes_;
}

bool Verteiler::veroeffentlichen(std::string json, const std::string& ohneAlter) {
  {
    const std::lock_guard<std::mutex> halten(sperre_);
    if (ohneAlter == letztesOhneAlter_) return false;
    letztesOhneAlter_ = ohneAlter;
    letztes_ = std::make_shared<const Ereignis>(Ereignis{letztes_->nummer + 1, std::move(json)});
  }
  if (neu_) neu_();
  return true;
}

void Verteiler::laufen() {
  // An attachment of its own, kept from one refresh to the next: the
  // polling thread's belongs to that thread alone.
  Memory kopie = Memory::getInstance();
  for (;;) {
    {
      std::unique_lock<std::mutex> halten(sperre_);
      geweckt_.wait(halten, [this] { return ende_ || offen_ > 0; });
      if (ende_) return;
    }
    positionLesen(kopie);
    const Anbindung anbindung = Anbindungsstatus::lesen();
    // The counters change in the simulator at any moment and reach the store
    // only with the polling loop's next pass (every 200 ms): read them here
    // too, by the loop's rules, so an event follows a change within a
    // period. Only from the simulator the loop is attached to (a new one
    // gets its saved record first), and never into the store.
    std::optional<FahrerakteWerte> akte;
    if (anbindung.angebunden && kopie.angebunden() && kopie.prozessId == anbindung.prozessId &&
        kopie.prozessHandle->startmarke() == anbindung.startmarke)
      akte = kopie.fahrerakteLesen();
    nlohmann::ordered_json zustand =
        zustandLesen(anbindung, Uhr::now(), positionGelesen(), akte ? &*akte : nullptr);
    const std::string json = jsonText(zustand);
    // The age alone changes every time; that the values have become stale
    // is news (a polling thread that stopped reading, say).
    const bool veraltet =
        zustand["age_ms"].is_number() && zustand["age_ms"].get<std::int64_t>() > kVeraltetMs;
    zustand.erase("age_ms");
    zustand["stale"] = veraltet;
    if (veroeffentlichen(json, jsonText(zustand))) {
      // No two events closer than one period; then look again at once.
      std::this_thread::sleep_for(kPeriode);
      continue;
    }
    // The next look comes with the next polling pass (new counters), or
    // after one period (the position), whichever is first.
    Anbindungsstatus::warten(anbindung.durchgang, kPeriode);
  }
}
