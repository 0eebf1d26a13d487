// What the host library and the modules ask of the C++ run time when they
// are loaded.
#include <gtest/gtest.h>

#include <filesystem>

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
  for (const fs::path& lib : libs) {
    ASSERT_TRUE(fs::exists(lib)) << lib;
    const CmdResult r = RunCmd("nm -D --undefined-only " + Quote(lib.string()));
    ASSERT_EQ(r.Status, 0) << lib << ": " << r.Err;
    EXPECT_EQ(r.Out.find("__cxa_thread_atexit"), std::string::npos)
        << lib.filename() << " holds a thread-local object with a destructor";
  }
}
