// The office tests' main: without LibreOffice's program there is nothing to
// test, and the whole suite reports itself skipped (exit status 77, which
// ctest shows as "Skipped") instead of passing with every test skipped.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/office/test_office.h"

namespace {
constexpr int kExitSkipped = 77;  // SKIP_RETURN_CODE of the ctest entry
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!lumek::test::TestOffice::Installed()) {
    std::fprintf(stderr, "LibreOffice is not installed (%s/soffice.bin): the office tests are skipped\n",
                 LUMEK_OFFICE_PROGRAM_DIR);
    return kExitSkipped;
  }
  return RUN_ALL_TESTS();
}
