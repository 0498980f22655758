// Widget tests run under the application the program runs: its identity, its Japanese
// interface and its numeric locale.
#include <gtest/gtest.h>

#include "app/KestrinApp.h"

int main(int argc, char** argv) {
  CKestrinApp app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
