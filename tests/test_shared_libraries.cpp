// What the host library and the modules ask of the C++ run time when they
// are loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "test_support.h"

using namespace nrwtest;
namespace fs = std::filesystem;

// A thread-local object with a destructor registers it with
// __cxa_thread_atexit; at the exit of a thread or of the process the leak
// checker's tracer faulted on such objects (a run that had passed ended on
// signal 11). Neither the host nor any module may hold one: a library that
// does imports the routine.
TEST(SharedLibraries, NoThreadLocalObjectWithADestructor) {
  std::vector<fs::path> libs{fs::path(BuildDir()) / "lib" / "libnrwhost.so"};
  for (const auto& e : fs::directory_iterator(ModulesDir()))
    if (e.path().extension() == ".so") libs.push_back(e.path());
  ASSERT_GT(libs.size(), 10u);
  std::string cmd = "nm -D --undefined-only -A";
  for (const fs::path& lib : libs) {
    ASSERT_TRUE(fs::exists(lib)) << lib;
    cmd += " " + Quote(lib.string());
  }
  // One line per undefined symbol, prefixed with its library.
  const CmdResult r = RunCmd(cmd);
  ASSERT_EQ(r.Status, 0) << r.Err;
  ASSERT_NE(r.Out.find("libnrwhost.so:"), std::string::npos);
  std::istringstream linhas(r.Out);
  for (std::string l; std::getline(linhas, l);)
    EXPECT_EQ(l.find("__cxa_thread_atexit"), std::string::npos)
        << l.substr(0, l.find(':')) << " holds a thread-local object with a destructor";
}
