#include "platform/Fehler.h"

namespace plattform {
namespace {
thread_local std::uint32_t tLetzterFehler = 0;
}  // namespace

std::uint32_t letzterFehler() { return tLetzterFehler; }
void letztenFehlerSetzen(std::uint32_t code) { tLetzterFehler = code; }

}  // namespace plattform
