#include "WinKlient.h"

#include "Warten.h"
#include "platform/Netz.h"

std::string frage4041(const std::string& anfrage, std::chrono::milliseconds verbinden) {
  plattform::Socket s;
  bis([&] { return (s = plattform::verbinden("127.0.0.1", "4041")).gueltig(); }, verbinden);
  if (!s.gueltig() ||
      plattform::senden(s, anfrage.data(), anfrage.size()) != static_cast<long>(anfrage.size()))
    return "";
  std::string antwort;
  char puffer[1024];
  for (int frist = 6000; plattform::lesbarWarten(s, frist) == 1; frist = 150) {
    const long n = plattform::empfangen(s, puffer, sizeof puffer);
    if (n <= 0) break;
    antwort.append(puffer, static_cast<std::size_t>(n));
  }
  return antwort;
}
