#include "platform/Annahme.h"

#include <algorithm>
#include <thread>

#include "platform/Netz.h"

namespace plattform {

Socket annehmenBisErfolg(Socket& lauscher, Annahme& annahme, Wiederholungsmeldung& meldung) {
  auto pause = kNeuAnnehmenErst;
  for (;;) {
    Socket klient = annahme.annehmen(lauscher);
    if (klient.gueltig()) {
      meldung.vergessen();
      return klient;
    }
    meldung.melden("accept", socketFehler());
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kNeuAnnehmenHoechstens);
  }
}

}  // namespace plattform
