// Other things the player needs to know besides the attachment, in one
// table: a logbook that cannot write, a record file kept aside, a port that
// could not be bound, requests refused under a foreign name. Each has a
// stable code that every surface shows (the web API, the page, the tray,
// the console, the diagnosis), a text with its cause and what to do in
// English and German, a few words of it, and the guide's section.
//
// The layers that meet the cause set and lift their notice when it happens;
// nothing here looks for one, so a pass costs nothing more for them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class Hinweisart {
  FahrtenbuchPausiert,  // the logbook cannot write its file (full disk, read-only folder)
  FahrtenbuchBelegt,    // another program holds the logbook's file
  FahrtenbuchNeuer,     // the logbook's file is of a newer version: only read
  AkteUebersprungen,    // the record's file had lines the restore skipped
  BefehlsportBelegt,    // the command port could not be bound
  WebportBelegt,        // the web page's port could not be bound
  FremderName,          // the web front refused requests under a foreign name
};

// What a notice names.
struct Hinweisangaben {
  std::string ort;              // the file, the port or the name it is about
  std::string ursache;          // the system's word for the cause, or what was skipped
  std::uint32_t halterPid = 0;  // the program that holds a port (0: not known)
  std::string halter;           // that program's name

  static Hinweisangaben mit(std::string ort, std::string ursache = {}, std::uint32_t halterPid = 0,
                            std::string halter = {}) {
    Hinweisangaben a;
    a.ort = std::move(ort);
    a.ursache = std::move(ursache);
    a.halterPid = halterPid;
    a.halter = std::move(halter);
    return a;
  }
  bool operator==(const Hinweisangaben&) const = default;
};

struct Hinweis {
  Hinweisart art;
  Hinweisangaben angaben;
  std::chrono::system_clock::time_point seit;
};

// Shows the notice of `art` with `angaben`; a new one, or one whose angaben
// changed, is printed as one console line ("notice: <text> (<code>)"). With
// `haelt` above zero it goes by itself once it has not been set again for
// that long, and while it stays its first angaben stay (a flood of
// requests under ever other names prints one line). Any thread.
void hinweisSetzen(Hinweisart art, Hinweisangaben angaben,
                   std::chrono::seconds haelt = std::chrono::seconds(0));
// Takes the notice of `art` away, with a console line when there was one.
void hinweisAufheben(Hinweisart art);
// The notices shown now, in the table's order. Any thread.
std::vector<Hinweis> hinweise();
// What the notice of `art` names while it is shown.
std::optional<Hinweisangaben> hinweisAngaben(Hinweisart art);

// The stable code ("logbook_paused", ...): docs/web-api.md lists them.
const char* hinweisCode(Hinweisart art);
// The cause and what to do, as a sentence or two.
std::string hinweisText(const Hinweis& hinweis, bool deutsch);
// The cause in a few words (the tray's tooltip and menu).
std::string hinweisKurz(const Hinweis& hinweis, bool deutsch);
// The anchor of the section that explains it ("notice-logbook-paused"): the
// same in the guide of either system.
const char* hinweisAnker(Hinweisart art);
// Every kind, in the table's order (for the checks of the guides).
std::vector<Hinweisart> alleHinweisarten();
