// Admission of the web front: how many connections and event streams each
// client address may hold, so that no host on the network takes every
// place. This machine's own clients (loopback, or its own address: the
// page on the PC, the streaming software's overlay) have no share of their
// own and always keep room: the other addresses together leave some places
// free for them. I/O thread only.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <map>

class Zulassung {
 public:
  struct Grenzen {
    std::size_t insgesamt;  // all clients together
    std::size_t jeAdresse;  // one address of another device
    std::size_t vorbehalt;  // kept for this machine's own clients
  };

  // A place taken: given back when it goes. Empty when none was given.
  class Karte {
   public:
    Karte() = default;
    Karte(Karte&& andere) noexcept;
    Karte& operator=(Karte&& andere) noexcept;
    ~Karte();
    explicit operator bool() const { return zulassung_ != nullptr; }

   private:
    friend class Zulassung;
    Karte(Zulassung* zulassung, const boost::asio::ip::address& adresse, bool eigen)
        : zulassung_(zulassung), adresse_(adresse), eigen_(eigen) {}
    void zurueck();

    Zulassung* zulassung_ = nullptr;
    boost::asio::ip::address adresse_;
    bool eigen_ = false;
  };

  explicit Zulassung(Grenzen grenzen) : grenzen_(grenzen) {}
  Zulassung(const Zulassung&) = delete;
  Zulassung& operator=(const Zulassung&) = delete;

  // A place for a client at `adresse` (`eigen`: one of this machine's own),
  // or an empty card when its share, or the places left to others, are
  // taken.
  Karte nehmen(const boost::asio::ip::address& adresse, bool eigen);

 private:
  void geben(const boost::asio::ip::address& adresse, bool eigen);

  const Grenzen grenzen_;
  std::size_t eigene_ = 0;
  std::size_t fremde_ = 0;
  std::map<boost::asio::ip::address, std::size_t> jeAdresse_;
};
