#include "GestoerteDatenbank.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

struct Zustand {
  std::atomic<bool> voll{false};
  std::atomic<bool> cache{false};
  std::atomic<bool> aus{false};
  std::atomic<int> syncs{0};
};
Zustand gZustand;

// A file: the system's one behind it, and what was written to it since its
// last sync (offset to bytes, in the order written).
struct Datei {
  sqlite3_file basis;  // must come first: SQLite sees this
  sqlite3_file* echt;
  std::mutex sperre;
  std::vector<std::pair<sqlite3_int64, std::string>> schwebend;
};

std::mutex gDateienSperre;
std::set<Datei*> gDateien;

sqlite3_vfs* echtesVfs() { return sqlite3_vfs_find(nullptr); }

Datei* datei(sqlite3_file* f) { return reinterpret_cast<Datei*>(f); }

int schwebendeSchreiben(Datei* d) {
  for (const auto& [ab, bytes] : d->schwebend) {
    const int code =
        d->echt->pMethods->xWrite(d->echt, bytes.data(), static_cast<int>(bytes.size()), ab);
    if (code != SQLITE_OK) return code;
  }
  d->schwebend.clear();
  return SQLITE_OK;
}

int xClose(sqlite3_file* f) {
  Datei* d = datei(f);
  {
    const std::lock_guard<std::mutex> halten(gDateienSperre);
    gDateien.erase(d);
  }
  // Closed without a power cut: the system writes its cache out later.
  if (!gZustand.aus) schwebendeSchreiben(d);
  const int code = d->echt->pMethods->xClose(d->echt);
  sqlite3_free(d->echt);
  d->~Datei();
  return code;
}

int xRead(sqlite3_file* f, void* ziel, int anzahl, sqlite3_int64 ab) {
  Datei* d = datei(f);
  const std::lock_guard<std::mutex> halten(d->sperre);
  int code = d->echt->pMethods->xRead(d->echt, ziel, anzahl, ab);
  if (code != SQLITE_OK && code != SQLITE_IOERR_SHORT_READ) return code;
  // What waits in the cache is what a reader of this machine sees.
  auto* bytes = static_cast<unsigned char*>(ziel);
  for (const auto& [von, daten] : d->schwebend) {
    const sqlite3_int64 anfang = std::max(von, ab);
    const sqlite3_int64 ende = std::min<sqlite3_int64>(von + daten.size(), ab + anzahl);
    if (anfang >= ende) continue;
    std::memcpy(bytes + (anfang - ab), daten.data() + (anfang - von), ende - anfang);
    if (code == SQLITE_IOERR_SHORT_READ && ende == ab + anzahl) code = SQLITE_OK;
  }
  return code;
}

int xWrite(sqlite3_file* f, const void* quelle, int anzahl, sqlite3_int64 ab) {
  Datei* d = datei(f);
  if (gZustand.voll) return SQLITE_FULL;
  if (gZustand.aus) return SQLITE_OK;
  if (!gZustand.cache) return d->echt->pMethods->xWrite(d->echt, quelle, anzahl, ab);
  const std::lock_guard<std::mutex> halten(d->sperre);
  d->schwebend.emplace_back(ab, std::string(static_cast<const char*>(quelle), anzahl));
  return SQLITE_OK;
}

int xTruncate(sqlite3_file* f, sqlite3_int64 groesse) {
  Datei* d = datei(f);
  if (gZustand.aus) return SQLITE_OK;
  const std::lock_guard<std::mutex> halten(d->sperre);
  for (auto& [ab, bytes] : d->schwebend)
    if (ab + static_cast<sqlite3_int64>(bytes.size()) > groesse)
      bytes.resize(static_cast<std::size_t>(std::max<sqlite3_int64>(0, groesse - ab)));
  return d->echt->pMethods->xTruncate(d->echt, groesse);
}

int xSync(sqlite3_file* f, int flags) {
  Datei* d = datei(f);
  if (gZustand.aus) return SQLITE_OK;
  ++gZustand.syncs;
  const std::lock_guard<std::mutex> halten(d->sperre);
  const int code = schwebendeSchreiben(d);
  return code != SQLITE_OK ? code : d->echt->pMethods->xSync(d->echt, flags);
}

int xFileSize(sqlite3_file* f, sqlite3_int64* groesse) {
  Datei* d = datei(f);
  const std::lock_guard<std::mutex> halten(d->sperre);
  const int code = d->echt->pMethods->xFileSize(d->echt, groesse);
  for (const auto& [ab, bytes] : d->schwebend)
    *groesse = std::max<sqlite3_int64>(*groesse, ab + static_cast<sqlite3_int64>(bytes.size()));
  return code;
}

// The rest as the system's file does it.
int xLock(sqlite3_file* f, int art) { return datei(f)->echt->pMethods->xLock(datei(f)->echt, art); }
int xUnlock(sqlite3_file* f, int art) {
  return datei(f)->echt->pMethods->xUnlock(datei(f)->echt, art);
}
int xCheckReservedLock(sqlite3_file* f, int* aus) {
  return datei(f)->echt->pMethods->xCheckReservedLock(datei(f)->echt, aus);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  return datei(f)->echt->pMethods->xFileControl(datei(f)->echt, op, arg);
}
int xSectorSize(sqlite3_file* f) { return datei(f)->echt->pMethods->xSectorSize(datei(f)->echt); }
int xDeviceCharacteristics(sqlite3_file* f) {
  return datei(f)->echt->pMethods->xDeviceCharacteristics(datei(f)->echt);
}
int xShmMap(sqlite3_file* f, int seite, int groesse, int erweitern, void volatile** ziel) {
  return datei(f)->echt->pMethods->xShmMap(datei(f)->echt, seite, groesse, erweitern, ziel);
}
int xShmLock(sqlite3_file* f, int ab, int n, int flags) {
  return datei(f)->echt->pMethods->xShmLock(datei(f)->echt, ab, n, flags);
}
void xShmBarrier(sqlite3_file* f) { datei(f)->echt->pMethods->xShmBarrier(datei(f)->echt); }
int xShmUnmap(sqlite3_file* f, int loeschen) {
  return datei(f)->echt->pMethods->xShmUnmap(datei(f)->echt, loeschen);
}

const sqlite3_io_methods kMethoden = {2,  // no memory-mapped reads: every read comes through xRead
                                      xClose,
                                      xRead,
                                      xWrite,
                                      xTruncate,
                                      xSync,
                                      xFileSize,
                                      xLock,
                                      xUnlock,
                                      xCheckReservedLock,
                                      xFileControl,
                                      xSectorSize,
                                      xDeviceCharacteristics,
                                      xShmMap,
                                      xShmLock,
                                      xShmBarrier,
                                      xShmUnmap,
                                      nullptr,
                                      nullptr};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* ausFlags) {
  sqlite3_vfs* echt = echtesVfs();
  auto* roh = static_cast<sqlite3_file*>(sqlite3_malloc(echt->szOsFile));
  if (roh == nullptr) return SQLITE_NOMEM;
  std::memset(roh, 0, echt->szOsFile);
  const int code = echt->xOpen(echt, name, roh, flags, ausFlags);
  if (code != SQLITE_OK) {
    if (roh->pMethods != nullptr) roh->pMethods->xClose(roh);
    sqlite3_free(roh);
    f->pMethods = nullptr;
    return code;
  }
  Datei* d = new (f) Datei{};
  d->basis.pMethods = &kMethoden;
  d->echt = roh;
  const std::lock_guard<std::mutex> halten(gDateienSperre);
  gDateien.insert(d);
  return SQLITE_OK;
}

int vDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (gZustand.aus) return SQLITE_OK;
  return echtesVfs()->xDelete(echtesVfs(), name, syncDir);
}
int vAccess(sqlite3_vfs*, const char* name, int flags, int* aus) {
  return echtesVfs()->xAccess(echtesVfs(), name, flags, aus);
}
int vFullPathname(sqlite3_vfs*, const char* name, int n, char* aus) {
  return echtesVfs()->xFullPathname(echtesVfs(), name, n, aus);
}
int vRandomness(sqlite3_vfs*, int n, char* aus) {
  return echtesVfs()->xRandomness(echtesVfs(), n, aus);
}
int vSleep(sqlite3_vfs*, int mikro) { return echtesVfs()->xSleep(echtesVfs(), mikro); }
int vCurrentTime(sqlite3_vfs*, double* aus) { return echtesVfs()->xCurrentTime(echtesVfs(), aus); }
int vGetLastError(sqlite3_vfs*, int n, char* aus) {
  return echtesVfs()->xGetLastError(echtesVfs(), n, aus);
}
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* aus) {
  return echtesVfs()->xCurrentTimeInt64(echtesVfs(), aus);
}

sqlite3_vfs* vfs() {
  static sqlite3_vfs v = [] {
    sqlite3_vfs w{};
    w.iVersion = 2;
    w.szOsFile = sizeof(Datei);
    w.mxPathname = echtesVfs()->mxPathname;
    w.zName = GestoerteDatenbank::kName;
    w.xOpen = vOpen;
    w.xDelete = vDelete;
    w.xAccess = vAccess;
    w.xFullPathname = vFullPathname;
    w.xRandomness = vRandomness;
    w.xSleep = vSleep;
    w.xCurrentTime = vCurrentTime;
    w.xGetLastError = vGetLastError;
    w.xCurrentTimeInt64 = vCurrentTimeInt64;
    return w;
  }();
  static const bool angemeldet = sqlite3_vfs_register(&v, 0) == SQLITE_OK;
  (void)angemeldet;
  return &v;
}

}  // namespace

GestoerteDatenbank::GestoerteDatenbank() {
  vfs();
  einschalten();
  gZustand.voll = false;
  gZustand.cache = false;
}

GestoerteDatenbank::~GestoerteDatenbank() {
  gZustand.voll = false;
  gZustand.cache = false;
  gZustand.aus = false;
}

void GestoerteDatenbank::platteVoll(bool an) { gZustand.voll = an; }

void GestoerteDatenbank::schreibcacheAn() { gZustand.cache = true; }

void GestoerteDatenbank::stromausfall() {
  const std::lock_guard<std::mutex> halten(gDateienSperre);
  gZustand.aus = true;
  for (Datei* d : gDateien) {
    const std::lock_guard<std::mutex> halten2(d->sperre);
    d->schwebend.clear();
  }
}

void GestoerteDatenbank::einschalten() {
  gZustand.aus = false;
  gZustand.cache = false;
}

int GestoerteDatenbank::syncs() const { return gZustand.syncs; }
