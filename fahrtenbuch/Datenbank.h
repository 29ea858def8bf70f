// A thin RAII layer over SQLite's C interface: a connection and a prepared
// statement, each closed once, never copied. Failures are SQLite's result
// codes (SQLITE_OK, SQLITE_BUSY, SQLITE_FULL ...), never exceptions, so
// that the caller decides what a locked or a full database means.
//
// A connection and its statements belong to one thread at a time (they are
// opened with SQLITE_OPEN_NOMUTEX).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class Datenbank;

class Anweisung {
 public:
  // Prepares `sql` on `db`; code() tells whether that worked.
  Anweisung(const Datenbank& db, std::string_view sql);
  // The same on a bare connection; `behalten`: the statement is kept for
  // many runs (SQLITE_PREPARE_PERSISTENT).
  Anweisung(sqlite3* db, std::string_view sql, bool behalten);

  int code() const { return code_; }
  // Parameters count from 1, as in SQL's ?1.
  void binden(int nummer, std::int64_t wert);
  void binden(int nummer, double wert);
  void binden(int nummer, std::string_view text);
  void bindenNichts(int nummer);
  // SQLITE_ROW while there is a row, SQLITE_DONE at the end, else a failure.
  int schritt();
  // Runs the statement again with the same parameters.
  void zuruecksetzen();
  // Runs it again with no parameters bound.
  void leeren();

  // The current row's columns, counted from 0.
  int spalten() const;
  int art(int spalte) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_NULL ...
  bool nichts(int spalte) const { return art(spalte) == SQLITE_NULL; }
  std::int64_t ganz(int spalte) const;
  double zahl(int spalte) const;
  std::string_view text(int spalte) const;

 private:
  struct Abschliessen {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  std::unique_ptr<sqlite3_stmt, Abschliessen> stmt_;
  int code_ = SQLITE_OK;
};

class Datenbank {
 public:
  Datenbank() = default;

  // Opens `datei` with SQLITE_OPEN_* `flags` through the VFS named `vfs`
  // (null: the system's own). On failure the result is closed and `code`
  // says why; on success `code` is SQLITE_OK. Extended codes are on.
  static Datenbank oeffnen(const std::string& datei, int flags, const char* vfs, int& code);

  bool offen() const { return db_ != nullptr; }
  sqlite3* roh() const { return db_.get(); }
  // Runs one or more statements without results. SQLite's code.
  int ausfuehren(const char* sql);
  // SQLite's text for the last failure of this connection.
  std::string fehlertext() const;
  // The statement `sql`, prepared once and kept while the connection is
  // open (the writes run the same few again and again: preparing the
  // trips' statement of some sixty columns cost more than running it),
  // with no parameters bound. One that cannot be prepared is not kept: its
  // code() says why, and the next call tries again.
  Anweisung& vorbereitet(const std::string& sql);
  // Closes the connection now (statements of it other than those kept must
  // be gone).
  void schliessen() {
    behalten_.clear();
    db_.reset();
  }

 private:
  struct Schliessen {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  std::unique_ptr<sqlite3, Schliessen> db_;
  // Declared after the connection: gone before it closes.
  std::map<std::string, Anweisung, std::less<>> behalten_;
  std::unique_ptr<Anweisung> misslungen_;
};

// What a failure of the database means to the logbook.
enum class Datenbankfehler {
  keiner,
  belegt,         // another program holds a lock: try again soon
  beschaedigt,    // the file is no database or is damaged
  schreibfehler,  // full disk, read-only folder, an I/O failure: pause
  dauerhaft       // a constraint, a value too big, a misuse: the same row fails again
};
Datenbankfehler fehlerArt(int code);
