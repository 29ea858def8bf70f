// The deadlines of the web front's connections. One watch looks at every
// open connection a few times a second while there is any, instead of each
// arming a timer of its own for every step (which costs system calls per
// request): it ends the step whose time has run out. I/O thread only.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <list>

using Uhr = std::chrono::steady_clock;

// The deadline of one operation: set when it begins, set again on each
// part of progress (bytes read or written), lifted when it ends.
class Frist {
 public:
  void setzen(Uhr::duration dauer) {
    abgelaufen_ = false;
    ende_ = Uhr::now() + dauer;
  }
  void aufheben() { ende_ = Uhr::time_point::max(); }
  // True, once, when `jetzt` is past the deadline; from then on it counts
  // as run out until it is set again.
  bool faellig(Uhr::time_point jetzt) {
    if (jetzt < ende_) return false;
    ende_ = Uhr::time_point::max();
    abgelaufen_ = true;
    return true;
  }
  bool abgelaufen() const { return abgelaufen_; }

 private:
  Uhr::time_point ende_ = Uhr::time_point::max();
  bool abgelaufen_ = false;
};

class Wache {
 public:
  // What the watch looks at: a connection, which cancels the operation of
  // a deadline that has passed.
  class Bewacht {
   public:
    virtual void pruefen(Uhr::time_point jetzt) = 0;

   protected:
    ~Bewacht() = default;
  };

  // Its place in the watch's list, for as long as it lives.
  class Eintrag {
   public:
    Eintrag(Wache& wache, Bewacht* bewacht);
    ~Eintrag();
    Eintrag(const Eintrag&) = delete;
    Eintrag& operator=(const Eintrag&) = delete;

   private:
    Wache& wache_;
    std::list<Bewacht*>::iterator platz_;
  };

  explicit Wache(boost::asio::io_context& ein) : wecker_(ein) {}

 private:
  void wachen();

  std::list<Bewacht*> alle_;
  boost::asio::steady_timer wecker_;
  bool laeuft_ = false;
};
