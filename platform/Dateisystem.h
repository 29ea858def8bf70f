// The file operations the program's own files go through ("savePlugin.cfg",
// its checkpoint, "nc", "ncc"), as one interface, like leveldb's Env: the
// program uses Dateisystem::standard(); a test puts a DateisystemHuelle in
// front of it that forwards everything and fails what the test asks for. Names are
// relative to the working directory. Failures are reported, never thrown.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plattform {

class Dateisystem {
 public:
  virtual ~Dateisystem() = default;

  // The system's files. Lives for the whole process; any thread may call.
  static Dateisystem& standard();

  // The first `hoechstens` bytes of file `name`; nothing when it cannot be
  // opened for reading (missing, no access).
  virtual std::optional<std::string> lesen(const char* name, std::size_t hoechstens) = 0;
  // Replaces file `name` with exactly `inhalt`, atomically: readers see the
  // old file or the whole new one, and on failure (full disk, read-only
  // directory, the rename refused) the old one stays as it was and nothing
  // else is left behind. True when the new content is in place.
  virtual bool ersetzen(const char* name, std::string_view inhalt) = 0;
  // Creates file `name` empty, or empties it. True when that worked.
  virtual bool anlegen(const char* name) = 0;
  // Deletes file `name`. True when it was there and is gone.
  virtual bool loeschen(const char* name) = 0;
  // Gives file `alt` the name `neu`, never replacing a file that has it.
  // True when done; false when `neu` exists, `alt` does not, or the folder
  // refuses.
  virtual bool umbenennen(const char* alt, const char* neu) = 0;
};

// Forwards every operation to another Dateisystem, which must outlive it.
// A test derives from it and overrides what it wants to fail.
class DateisystemHuelle : public Dateisystem {
 public:
  explicit DateisystemHuelle(Dateisystem& ziel) : ziel_(ziel) {}

  std::optional<std::string> lesen(const char* name, std::size_t hoechstens) override {
    return ziel_.lesen(name, hoechstens);
  }
  bool ersetzen(const char* name, std::string_view inhalt) override {
    return ziel_.ersetzen(name, inhalt);
  }
  bool anlegen(const char* name) override { return ziel_.anlegen(name); }
  bool loeschen(const char* name) override { return ziel_.loeschen(name); }
  bool umbenennen(const char* alt, const char* neu) override { return ziel_.umbenennen(alt, neu); }

 private:
  Dateisystem& ziel_;
};

}  // namespace plattform
