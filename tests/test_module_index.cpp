// docs/MODULES.md is the index of the report modules a reader looks a module up
// in: it must list every module folder of the tree, with its definition's title
// and the shared units it includes, and nothing that is gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/test_support.h"

TEST(ModuleIndex, ListsEveryModuleOfTheTreeWithItsTitleAndUnits) {
  const std::string cmd = "bash '" + nrwtest::SourceDir() + "/scripts/module-index.sh' --check";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "docs/MODULES.md differs from the tree: run scripts/module-index.sh";
}
