// Widget tests run under the application the program runs: its identity, its Japanese
// interface, its event delivery and its numeric locale.
#include <gtest/gtest.h>

#include <clocale>

#include "app/KestrinApp.h"

int main(int argc, char** argv) {
  CKestrinApp app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
