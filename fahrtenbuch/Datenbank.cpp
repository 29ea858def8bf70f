#include "fahrtenbuch/Datenbank.h"

Datenbank Datenbank::oeffnen(const std::string& datei, int flags, const char* vfs, int& code) {
  sqlite3* roh = nullptr;
  code = sqlite3_open_v2(datei.c_str(), &roh, flags | SQLITE_OPEN_NOMUTEX, vfs);
  Datenbank db;
  db.db_.reset(roh);  // closed also when the opening failed
  if (code != SQLITE_OK) {
    if (roh != nullptr) code = sqlite3_extended_errcode(roh);
    db.db_.reset();
    return db;
  }
  sqlite3_extended_result_codes(roh, 1);
  return db;
}

int Datenbank::ausfuehren(const char* sql) {
  return sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
}

std::string Datenbank::fehlertext() const { return db_ ? sqlite3_errmsg(db_.get()) : "not open"; }

Anweisung& Datenbank::vorbereitet(const std::string& sql) {
  const auto da = behalten_.find(sql);
  if (da != behalten_.end()) {
    da->second.leeren();
    return da->second;
  }
  Anweisung neu(db_.get(), sql, true);
  if (neu.code() != SQLITE_OK) {
    misslungen_ = std::make_unique<Anweisung>(std::move(neu));
    return *misslungen_;
  }
  return behalten_.emplace(sql, std::move(neu)).first->second;
}

Anweisung::Anweisung(const Datenbank& db, std::string_view sql) : Anweisung(db.roh(), sql, false) {}

Anweisung::Anweisung(sqlite3* db, std::string_view sql, bool behalten) {
  sqlite3_stmt* roh = nullptr;
  code_ = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                             behalten ? SQLITE_PREPARE_PERSISTENT : 0, &roh, nullptr);
  stmt_.reset(roh);
}

void Anweisung::binden(int nummer, std::int64_t wert) {
  sqlite3_bind_int64(stmt_.get(), nummer, wert);
}

void Anweisung::binden(int nummer, double wert) { sqlite3_bind_double(stmt_.get(), nummer, wert); }

void Anweisung::binden(int nummer, std::string_view text) {
  sqlite3_bind_text(stmt_.get(), nummer, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

void Anweisung::bindenNichts(int nummer) { sqlite3_bind_null(stmt_.get(), nummer); }

int Anweisung::schritt() { return stmt_ ? sqlite3_step(stmt_.get()) : code_; }

void Anweisung::zuruecksetzen() { sqlite3_reset(stmt_.get()); }

void Anweisung::leeren() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

int Anweisung::spalten() const { return sqlite3_column_count(stmt_.get()); }

int Anweisung::art(int spalte) const { return sqlite3_column_type(stmt_.get(), spalte); }

std::int64_t Anweisung::ganz(int spalte) const { return sqlite3_column_int64(stmt_.get(), spalte); }

double Anweisung::zahl(int spalte) const { return sqlite3_column_double(stmt_.get(), spalte); }

std::string_view Anweisung::text(int spalte) const {
  const auto* zeichen = sqlite3_column_text(stmt_.get(), spalte);
  if (zeichen == nullptr) return {};
  return {reinterpret_cast<const char*>(zeichen),
          static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), spalte))};
}

Datenbankfehler fehlerArt(int code) {
  switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return Datenbankfehler::keiner;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
      return Datenbankfehler::belegt;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Datenbankfehler::beschaedigt;
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISUSE:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
      return Datenbankfehler::dauerhaft;
    default:
      return Datenbankfehler::schreibfehler;
  }
}
