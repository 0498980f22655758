// Widget tests need the program's application object before any widget exists: its event
// delivery is part of what they test.
#include <gtest/gtest.h>

#include <clocale>

#include "app/KestrinApp.h"

int main(int argc, char** argv) {
  CKestrinApp app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
