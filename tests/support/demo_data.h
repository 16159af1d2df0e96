// The demo data set the build makes from demo/ (vorne-demo-data), as the
// fixture of the tests that run the program on real-looking data.
#pragma once
#include <filesystem>
#include <string_view>

namespace test {

// The folder of the built data set: ${CMAKE_BINARY_DIR}/demo-data. Read it,
// never write to it; a run gets its own copy (InstallDemoDataSet).
std::filesystem::path DemoDataSet();

// A variant the build makes beside it: "wrong-namecheck" (VORNE.TOP entry 2
// fails its check), "no-order" (no order.-0), "no-slots" (no slot file),
// "short-slot" (slot.1 cut to 40 bytes); "standard" is DemoDataSet().
// Throws std::invalid_argument for an unknown name.
std::filesystem::path DemoDataSet(std::string_view variant);

// Copies every file of the data set (or of a variant) into `dir`.
void InstallDemoDataSet(const std::filesystem::path& dir, std::string_view variant = "standard");

}  // namespace test
