// Widget tests run under the application the program runs: its identity, its Japanese
// interface, its event delivery and its numeric locale.
#include <gtest/gtest.h>

#include <clocale>

#include "app/KestrinApp.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (ctest's discovery, `ctest -N`) needs no display: answer it before the
  // application connects to one, so that the headless tests can be listed and run without one.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  CKestrinApp app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  return RUN_ALL_TESTS();
}
