// A save onto a full disk or into a read-only directory never destroys the
// previous driver record. Needs root to mount small file systems of its own.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>

#include "TempVerzeichnis.h"
#include "core/Datenmanager.h"
#include "simulator/Memory.h"

namespace fs = std::filesystem;
using D = Datenmanager;

namespace {

constexpr char kDatei[] = "savePlugin.cfg";

// A tmpfs of its own under the temporary directory, unmounted at the end.
class EigenesDateisystem {
 public:
  EigenesDateisystem(const fs::path& pfad, const char* optionen) : pfad_(pfad) {
    fs::create_directory(pfad_);
    gemountet_ = ::mount("omsi-test", pfad_.c_str(), "tmpfs", 0, optionen) == 0;
  }
  ~EigenesDateisystem() {
    if (gemountet_) ::umount2(pfad_.c_str(), MNT_DETACH);
  }
  bool gemountet() const { return gemountet_; }
  bool nurLesen() {
    return ::mount(nullptr, pfad_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  fs::path pfad_;
  bool gemountet_ = false;
};

TEST(FahrerakteSpeichern, AFailedSaveLeavesThePreviousFileIntact) {
  TempVerzeichnis verzeichnis;
  const std::string vorher = "7\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n1";
  for (const char* art : {"full disk", "read-only directory"}) {
    const fs::path ort = verzeichnis.pfad() / (art[0] == 'f' ? "voll" : "nurlesen");
    EigenesDateisystem platte(ort, "size=4k");
    if (!platte.gemountet()) GTEST_SKIP() << "mounting a tmpfs needs root";
    dateiSchreiben(ort / kDatei, vorher);
    if (art[0] == 'r') {
      ASSERT_TRUE(platte.nurLesen());
    }
    fs::current_path(ort);
    D::setHaltestellen(3);
    D::setGefahreneStrecke(123456789);
    Memory::getInstance().FahrerakteSpeichern();
    fs::current_path(verzeichnis.pfad());
    EXPECT_EQ(dateiInhalt(ort / kDatei), vorher) << art;
    EXPECT_EQ(std::distance(fs::directory_iterator(ort), fs::directory_iterator()), 1) << art;
  }
}

}  // namespace
