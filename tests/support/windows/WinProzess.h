// A program started for a Windows test (under Wine in our runs): its
// standard input and output on pipes, or its output into a file. Ended
// (TerminateProcess) and its handles closed by the destructor. Move-only;
// one thread at a time.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class WinProzess {
 public:
  struct Start {
    std::string programm;  // a Windows path, or an absolute Unix path
    std::vector<std::string> argumente;
    std::string verzeichnis;   // working directory; empty: ours
    std::string ausgabeDatei;  // stdout and stderr into this file (created
                               // anew); empty: stdout on a pipe for zeile()
  };

  // This build's Windows server (omsi-server.exe) in `verzeichnis`, its
  // console lines into the file `konsole` there.
  static Start server(const std::filesystem::path& verzeichnis,
                      const char* konsole = "konsole.txt");

  // Throws std::runtime_error when the program cannot be started.
  explicit WinProzess(const Start& start);
  ~WinProzess();
  WinProzess(WinProzess&& anderer) noexcept;
  WinProzess& operator=(WinProzess&& anderer) noexcept;
  WinProzess(const WinProzess&) = delete;
  WinProzess& operator=(const WinProzess&) = delete;

  DWORD pid() const { return pid_; }
  // Writes `text` to its stdin whole; false when it is gone.
  bool schreiben(const std::string& text);
  // The next line of its stdout (without the line end), or nothing when
  // none is complete within `frist` or the pipe has ended.
  std::optional<std::string> zeile(std::chrono::milliseconds frist);
  bool laeuft() const;
  // Waits up to `frist` for its end: its exit code, or nothing while it
  // still runs.
  std::optional<DWORD> ende(std::chrono::milliseconds frist) const;
  // Ends it at once and waits until it has ended.
  void toeten();

 private:
  void schliessen();

  HANDLE prozess_ = nullptr;
  DWORD pid_ = 0;
  HANDLE eingabe_ = nullptr;  // our end of its stdin
  HANDLE ausgabe_ = nullptr;  // our end of its stdout
  std::string puffer_;
};

// `pfad` as Windows reaches it: an absolute Unix path (as CMake names the
// build's files) goes through Wine's drive Z:, anything else is kept.
std::string windowsPfad(const std::string& pfad);
