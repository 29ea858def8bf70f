// The socket operations as the rest of the program sees them: the arguments
// are checked, the address list kept and the failed calls' codes noted here,
// once for every system; the backend makes the system calls.
#include "platform/Netz.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Annahme.h"
#include "platform/Zugriff.h"
#include "platform/backend/Netz.h"

namespace plattform {
namespace {

thread_local int tSocketFehler = 0;

// Returns `ergebnis` after noting the system's code when it signals failure.
template <typename T>
T merken(T ergebnis) {
  if (ergebnis < 0) tSocketFehler = backend::socketfehler();
  return ergebnis;
}

// Notes `code` for a call refused here; returns what the call returns then.
int abweisen(int code) {
  tSocketFehler = code;
  return -1;
}

// Both systems count one transfer in int; the callers send and receive
// longer buffers in parts.
int begrenzt(std::size_t laenge) {
  return laenge > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(laenge);
}

// The length of the well-formed UTF-8 sequence at the start of `text`, 0
// when there is none (a stray byte, one too long, a surrogate, beyond
// U+10FFFF, or cut short).
std::size_t zeichenLaenge(std::string_view text) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char erstes = b(0);
  if (erstes < 0x80) return 1;
  const std::size_t laenge = erstes >= 0xF0 ? 4 : erstes >= 0xE0 ? 3 : erstes >= 0xC0 ? 2 : 0;
  if (laenge == 0 || laenge > text.size()) return 0;
  char32_t wert = erstes & (0x7F >> laenge);
  for (std::size_t i = 1; i < laenge; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    wert = (wert << 6) | (b(i) & 0x3F);
  }
  constexpr char32_t kKleinste[] = {0, 0, 0x80, 0x800, 0x10000};
  if (wert < kKleinste[laenge] || wert > 0x10FFFF || (wert >= 0xD800 && wert <= 0xDFFF)) return 0;
  return laenge;
}

// `text` with every byte that is not part of well-formed UTF-8 replaced by
// U+FFFD: a name set as bytes of another code page is still shown, and
// never breaks a JSON answer.
std::string gueltigesUtf8(std::string_view text) {
  std::string ergebnis;
  ergebnis.reserve(text.size());
  while (!text.empty()) {
    const std::size_t laenge = zeichenLaenge(text);
    if (laenge == 0) {
      ergebnis += "\xEF\xBF\xBD";
      text.remove_prefix(1);
      continue;
    }
    ergebnis.append(text.substr(0, laenge));
    text.remove_prefix(laenge);
  }
  return ergebnis;
}

}  // namespace

struct Adressliste::Impl {
  std::vector<backend::Adresse> adressen;
};

namespace {

// The first address of `liste`, or null when it has none.
const backend::Adresse* erste(const Adressliste& liste) {
  if (liste.impl() == nullptr || liste.impl()->adressen.empty()) return nullptr;
  return &liste.impl()->adressen.front();
}

}  // namespace

Netzbibliothek::Netzbibliothek() : ergebnis_(backend::bibliothekStarten()) {}

Netzbibliothek::~Netzbibliothek() {
  if (ergebnis_ == 0) backend::bibliothekBeenden();
}

Adressliste::Adressliste() = default;
Adressliste::Adressliste(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Adressliste::~Adressliste() = default;
Adressliste::Adressliste(Adressliste&&) noexcept = default;
Adressliste& Adressliste::operator=(Adressliste&&) noexcept = default;

int aufloesen(const char* port, Adressliste& liste) {
  auto impl = std::make_unique<Adressliste::Impl>();
  const int code =
      backend::aufloesen(nullptr, port, backend::Adressart::lauschenIPv4, impl->adressen);
  if (code != 0) return code;
  liste = Adressliste(std::move(impl));
  return 0;
}

Socket::~Socket() { schliessen(); }

Socket::Socket(Socket&& other) noexcept : griff_(other.griff_) { other.griff_ = kKeiner; }

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    schliessen();
    griff_ = other.griff_;
    other.griff_ = kKeiner;
  }
  return *this;
}

void Socket::schliessen() {
  if (griff_ != kKeiner) backend::socketSchliessen(griff_);
  griff_ = kKeiner;
}

Socket socketOeffnen(const Adressliste& liste) {
  const backend::Adresse* adresse = erste(liste);
  if (adresse == nullptr) {
    abweisen(backend::kSocketfehlerKeineAdresse);
    return Socket();
  }
  return Socket(merken(backend::socketOeffnen(*adresse)));
}

int binden(Socket& socket, const Adressliste& liste) {
  if (!socket.gueltig()) return abweisen(backend::kSocketfehlerKeinSocket);
  const backend::Adresse* adresse = erste(liste);
  if (adresse == nullptr) return abweisen(backend::kSocketfehlerKeineAdresse);
  return merken(backend::binden(socket.griff(), *adresse)) < 0 ? -1 : 0;
}

int sendepufferSetzen(Socket& socket, int bytes) {
  if (!socket.gueltig()) return abweisen(backend::kSocketfehlerKeinSocket);
  return merken(backend::sendepufferSetzen(socket.griff(), bytes)) < 0 ? -1 : 0;
}

int sofortSenden(Socket& socket) {
  if (!socket.gueltig()) return abweisen(backend::kSocketfehlerKeinSocket);
  return merken(backend::sofortSenden(socket.griff())) < 0 ? -1 : 0;
}

int lauschen(Socket& socket) {
  if (!socket.gueltig()) return abweisen(backend::kSocketfehlerKeinSocket);
  return merken(backend::lauschen(socket.griff())) < 0 ? -1 : 0;
}

int keepAliveSetzen(Socket& socket, std::chrono::seconds grenze) {
  if (!socket.gueltig()) return abweisen(backend::kSocketfehlerKeinSocket);
  // Windows sends a fixed ten probes, so both systems send ten: the first
  // after a third of the bound without traffic, the others a thirtieth of
  // it apart. A peer that answers none is let go after two thirds of the
  // bound, which leaves room for a timer's slack.
  constexpr int kProben = 10;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::max(grenze, std::chrono::seconds(3)));
  const auto leerlauf = ms / 3;
  const auto abstand = ms / (3 * kProben);
  const auto ende = leerlauf + kProben * abstand;
  return merken(backend::keepAliveSetzen(socket.griff(), static_cast<int>(leerlauf.count()),
                                         static_cast<int>(abstand.count()), kProben,
                                         static_cast<int>(ende.count()))) < 0
             ? -1
             : 0;
}

int sendefristSetzen(Socket& socket, std::chrono::milliseconds frist) {
  if (!socket.gueltig()) return abweisen(backend::kSocketfehlerKeinSocket);
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(frist.count(), 1, INT_MAX);
  return merken(backend::sendefristSetzen(socket.griff(), static_cast<int>(ms))) < 0 ? -1 : 0;
}

Socket annehmen(Socket& lauscher) {
  if (!lauscher.gueltig()) {
    abweisen(backend::kSocketfehlerKeinSocket);
    return Socket();
  }
  return Socket(merken(backend::annehmen(lauscher.griff())));
}

namespace {

class Systemannahme : public Annahme {
 public:
  Socket annehmen(Socket& lauscher) override { return plattform::annehmen(lauscher); }
};

}  // namespace

Annahme& Annahme::standard() {
  static Systemannahme annahme;
  return annahme;
}

Socket Annahme::scheitern(int code) {
  abweisen(code);
  return Socket();
}

long empfangen(Socket& socket, char* puffer, std::size_t laenge) {
  if (!socket.gueltig()) return abweisen(backend::kSocketfehlerKeinSocket);
  const long n = merken(backend::empfangen(socket.griff(), puffer, begrenzt(laenge)));
  return n < 0 ? -1 : n;
}

long senden(Socket& socket, const char* daten, std::size_t laenge) {
  if (!socket.gueltig()) return abweisen(backend::kSocketfehlerKeinSocket);
  const long n = merken(backend::senden(socket.griff(), daten, begrenzt(laenge)));
  return n < 0 ? -1 : n;
}

int sendeseiteSchliessen(Socket& socket) {
  if (!socket.gueltig()) return abweisen(backend::kSocketfehlerKeinSocket);
  return merken(backend::sendeseiteSchliessen(socket.griff())) < 0 ? -1 : 0;
}

Socket verbinden(const char* host, const char* port) {
  std::vector<backend::Adresse> adressen;
  if (const int code = backend::aufloesen(host, port, backend::Adressart::beliebig, adressen);
      code != 0) {
    abweisen(code);
    return Socket();
  }
  if (adressen.empty()) abweisen(backend::kSocketfehlerKeineAdresse);
  Socket socket;
  for (const backend::Adresse& adresse : adressen) {
    socket = Socket(merken(backend::socketOeffnen(adresse)));
    if (socket.gueltig() && merken(backend::verbinden(socket.griff(), adresse)) == 0) break;
    socket.schliessen();
  }
  return socket;
}

int lesbarWarten(Socket& socket, int millisekunden) {
  if (!socket.gueltig()) return abweisen(backend::kSocketfehlerKeinSocket);
  const int n = merken(backend::lesbarWarten(socket.griff(), millisekunden));
  return n < 0 ? -1 : n;
}

void Wiederholungsmeldung::melden(const char* operation, int code) {
  if (!operation_.empty() && operation_ == operation && code == code_) return;
  operation_ = operation;
  code_ = code;
  if (zeile_) zeile_(operation, code);
}

Socket lauschenBisErfolg(const char* port, std::chrono::milliseconds pause,
                         Wiederholungsmeldung& meldung,
                         const std::function<int(Socket&)>& einrichten) {
  for (;; std::this_thread::sleep_for(pause)) {
    Adressliste adressen;
    if (const int code = aufloesen(port, adressen); code != 0) {
      meldung.melden("getaddrinfo", code);
      continue;
    }
    Socket lauscher = socketOeffnen(adressen);
    if (!lauscher.gueltig()) {
      meldung.melden("socket", socketFehler());
      continue;
    }
    if (binden(lauscher, adressen) != 0) {
      meldung.melden("bind", socketFehler());
      continue;
    }
    if (einrichten && einrichten(lauscher) != 0) {
      meldung.melden("setsockopt", socketFehler());
      continue;
    }
    if (lauschen(lauscher) != 0) {
      meldung.melden("listen", socketFehler());
      continue;
    }
    return lauscher;
  }
}

long socketsErlauben(long anzahl) { return backend::descriptorenErlauben(std::max(anzahl, 0L)); }

int socketFehler() { return tSocketFehler; }

Portinhaber portInhaber(unsigned short port) {
  Portinhaber inhaber;
  inhaber.pid = backend::portInhaber(port);
  if (inhaber.pid != 0) inhaber.programm = programmName(inhaber.pid);
  return inhaber;
}

int systemSocketFehler() { return backend::socketfehler(); }

std::string rechnername() { return gueltigesUtf8(backend::rechnernameLesen()); }

std::vector<std::string> lokaleAdressen() {
  std::vector<std::string> adressen;
  for (const std::uint32_t ip : backend::ipv4Adressen()) {
    if ((ip >> 24) == 127) continue;
    std::string text = std::to_string(ip >> 24) + '.' + std::to_string((ip >> 16) & 0xFF) + '.' +
                       std::to_string((ip >> 8) & 0xFF) + '.' + std::to_string(ip & 0xFF);
    // An address on two adapters is one address to reach this machine by.
    if (std::find(adressen.begin(), adressen.end(), text) == adressen.end()) {
      adressen.push_back(std::move(text));
    }
  }
  return adressen;
}

}  // namespace plattform
