// The private temporary directory that holds the "Omsi.exe" file.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace standin {

// Whether `name` is a bare file name that can live in the directory.
bool dateinameGueltig(std::string_view name);

// Creates a fresh directory under $TMPDIR (or /tmp) and a small watcher child
// that removes the file in it (under whatever name it has by then) and the
// directory itself as soon as this process has ended, also when it was
// killed with SIGKILL. The destructor
// removes both at once. Throws std::runtime_error when the directory or the
// watcher cannot be made. Create it before any other thread or mapping exists
// (it forks). Not copyable or movable; main thread only.
class Arbeitsverzeichnis {
 public:
  explicit Arbeitsverzeichnis(std::string dateiname);
  ~Arbeitsverzeichnis();
  Arbeitsverzeichnis(const Arbeitsverzeichnis&) = delete;
  Arbeitsverzeichnis& operator=(const Arbeitsverzeichnis&) = delete;

  // Full path of the file named in the constructor (not created here), or
  // of the name it was given since.
  std::string datei() const { return pfad_ + "/" + dateiname_; }
  // Gives the file the name `neu` in the same directory; a mapping of it
  // then shows the new name in /proc/<pid>/maps. False for a name that is
  // no bare file name or when the rename fails; the old name stays then.
  bool umbenennen(std::string_view neu);

 private:
  void aufraeumen();

  std::string pfad_;
  std::string dateiname_;
  int lebenszeichen_ = -1;  // write end; the watcher waits for its EOF
  pid_t waechter_ = -1;
};

}  // namespace standin
