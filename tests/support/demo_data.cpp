/*
 * Finds the demo data sets under the build folder and copies one into the folder of a run.
 */
#include "support/demo_data.h"

#include <stdexcept>
#include <string>

namespace test {

std::filesystem::path DemoDataSet() { return std::filesystem::path(VORNE_BINARY_DIR) / "demo-data"; }

std::filesystem::path DemoDataSet(std::string_view variant) {
  if (variant == "standard") return DemoDataSet();
  // Checking against this list makes a misspelt variant throw here instead of giving a path that
  // does not exist.
  for (std::string_view known : {"wrong-namecheck", "no-order", "no-slots", "short-slot"}) {
    if (variant == known) return std::filesystem::path(VORNE_BINARY_DIR) / "demo-data-variants" / known;
  }
  throw std::invalid_argument("no demo data variant " + std::string(variant));
}

void InstallDemoDataSet(const std::filesystem::path& dir, std::string_view variant) {
  // Subfolders are skipped, and files of the same name are replaced. Nothing here creates dir.
  for (const auto& file : std::filesystem::directory_iterator(DemoDataSet(variant))) {
    if (file.is_regular_file()) {
      std::filesystem::copy_file(file.path(), dir / file.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}

}  // namespace test
