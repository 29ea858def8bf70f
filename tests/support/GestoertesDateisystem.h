// The system's files with faults on request, as the program meets them: a
// full disk, a read-only directory, or a rename refused because another
// program holds the file. Forwards everything else to the real files.
// Faults may be switched from another thread while the program works.
#pragma once

#include <atomic>

#include "platform/Dateisystem.h"

class GestoertesDateisystem : public plattform::DateisystemHuelle {
 public:
  enum class Stoerung {
    keine,
    platteVoll,           // no content can be written; empty files and deletions work
    nurLesen,             // nothing can be written, created, renamed or deleted
    umbenennenVerweigert  // a file held open elsewhere: it can be neither replaced, renamed
                          // nor deleted
  };

  GestoertesDateisystem() : DateisystemHuelle(plattform::Dateisystem::standard()) {}

  void stoeren(Stoerung s) { stoerung_ = s; }
  // The next `n` replacements fail, whatever the fault; then it is as set.
  void ersetzenScheitert(int n) { scheitern_ = n; }
  // Replacements asked for so far.
  int ersetzungen() const { return ersetzungen_; }

  bool ersetzen(const char* name, std::string_view inhalt) override {
    ++ersetzungen_;
    if (scheitern_ > 0) {
      --scheitern_;
      return false;
    }
    if (stoerung_ != Stoerung::keine && !(stoerung_ == Stoerung::platteVoll && inhalt.empty()))
      return false;
    return DateisystemHuelle::ersetzen(name, inhalt);
  }
  bool anlegen(const char* name) override {
    return stoerung_ != Stoerung::nurLesen && DateisystemHuelle::anlegen(name);
  }
  bool loeschen(const char* name) override {
    if (stoerung_ == Stoerung::nurLesen || stoerung_ == Stoerung::umbenennenVerweigert)
      return false;
    return DateisystemHuelle::loeschen(name);
  }
  bool umbenennen(const char* alt, const char* neu) override {
    if (stoerung_ == Stoerung::nurLesen || stoerung_ == Stoerung::umbenennenVerweigert)
      return false;
    return DateisystemHuelle::umbenennen(alt, neu);
  }

 private:
  std::atomic<Stoerung> stoerung_{Stoerung::keine};
  std::atomic<int> scheitern_{0};
  std::atomic<int> ersetzungen_{0};
};
