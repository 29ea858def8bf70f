// Directories that refuse files, made with the real kernel: a small tmpfs of
// its own (which needs root), and a working directory in which
// "savePlugin.cfg" cannot be replaced for as long as the test wants.
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <memory>

// The logbook of a program run in `ordner` kept beside it, in a folder of
// its own, through a link SQLite follows: a tmpfs holding a file open for
// writing cannot be made read-only, and what a refusing directory does to
// the logbook is the logbook's own tests' (test_fahrtenbuch_*).
inline void fahrtenbuchDaneben(const std::filesystem::path& ordner) {
  const std::filesystem::path daneben = ordner.string() + "-fahrtenbuch";
  std::filesystem::create_directories(daneben);
  std::filesystem::create_symlink(daneben / "fahrtenbuch.sqlite", ordner / "fahrtenbuch.sqlite");
}

// A tmpfs of its own at `pfad` (created), unmounted at the end.
class EigenesDateisystem {
 public:
  EigenesDateisystem(const std::filesystem::path& pfad, const char* optionen) : pfad_(pfad) {
    std::filesystem::create_directory(pfad_);
    gemountet_ = ::mount("omsi-test", pfad_.c_str(), "tmpfs", 0, optionen) == 0;
  }
  ~EigenesDateisystem() {
    if (gemountet_) ::umount2(pfad_.c_str(), MNT_DETACH);
  }
  EigenesDateisystem(const EigenesDateisystem&) = delete;
  EigenesDateisystem& operator=(const EigenesDateisystem&) = delete;
  bool gemountet() const { return gemountet_; }
  bool nurLesen(bool an) {
    const unsigned long flags = MS_REMOUNT | (an ? MS_RDONLY : 0);
    return ::mount(nullptr, pfad_.c_str(), nullptr, flags, nullptr) == 0;
  }

 private:
  std::filesystem::path pfad_;
  bool gemountet_ = false;
};

// A directory at `pfad` (created) in which "savePlugin.cfg" can be written
// until sperren() and again after freigeben(): either its own tmpfs turned
// read-only, or a directory with content put in the file's place.
class GesperrterOrt {
 public:
  enum class Art { nurLesen, verzeichnisStattDatei };

  GesperrterOrt(const std::filesystem::path& pfad, Art art) : pfad_(pfad), art_(art) {
    if (art == Art::nurLesen)
      platte_ = std::make_unique<EigenesDateisystem>(pfad, "size=64k");
    else
      std::filesystem::create_directory(pfad);
  }
  // False when the kind cannot be made here (a tmpfs needs root).
  bool moeglich() const { return !platte_ || platte_->gemountet(); }
  bool sperren() {
    if (platte_) return platte_->nurLesen(true);
    return std::filesystem::create_directories(stelle() / "darin");
  }
  bool freigeben() {
    if (platte_) return platte_->nurLesen(false);
    return std::filesystem::remove_all(stelle()) > 0;
  }
  const char* name() const {
    return art_ == Art::nurLesen ? "read-only directory" : "a directory in the file's place";
  }

 private:
  std::filesystem::path stelle() const { return pfad_ / "savePlugin.cfg"; }

  std::filesystem::path pfad_;
  Art art_;
  std::unique_ptr<EigenesDateisystem> platte_;
};
