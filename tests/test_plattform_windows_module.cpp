// Finding a module in another process on Windows (under Wine): the stand-in
// simulator's own module, by its exact name only.
#include <gtest/gtest.h>

#include <windows.h>

#include "MitStandin.h"
#include "platform/Prozess.h"
#include "simulator/Orte.h"

namespace {

class ModulMitStandin : public MitStandin {};

TEST_F(ModulMitStandin, FindsOnlyTheModuleWithExactlyItsName) {
  EXPECT_EQ(plattform::modulBasis(orte::kModulName, standin.pid()), kBasis);
  for (const char* name : {"omsi.exe", "OMSI.EXE", "Omsi", "Omsi.ex", "Omsi.exe ", ""}) {
    EXPECT_EQ(plattform::modulBasis(name, standin.pid()), 0u) << '"' << name << '"';
  }
  // This test program has no module of that name.
  EXPECT_EQ(plattform::modulBasis(orte::kModulName, ::GetCurrentProcessId()), 0u);
}

}  // namespace
