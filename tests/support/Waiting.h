#pragma once
// How long a test waits for the program to show or do something: far more than it ever needs,
// so that a busy machine slows a test down instead of failing it.
namespace fixtures {

constexpr int kWindowDeadlineMs = 60000;

}  // namespace fixtures
