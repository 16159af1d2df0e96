// The one rule by which the program, the install layer and vorne-setup pick
// the host file a DOS name names.
#include <gtest/gtest.h>

#include "formats/dos_names.h"

namespace {

TEST(DosNames, TheUpperCaseNameWinsThenTheFirstInByteOrder) {
  struct Case {
    std::vector<std::string> entries;
    const char* name;
    std::optional<std::string> picked;
  };
  const Case cases[] = {
      {{"slot.1", "SLOT.1", "Slot.1"}, "slot.1", "SLOT.1"},  // the upper-case one, wherever it stands
      {{"SLOT.1", "slot.1"}, "Slot.1", "SLOT.1"},
      {{"slot.1", "Slot.1", "sLot.1"}, "SLOT.1", "Slot.1"},  // none upper-case: byte order, not listing order
      {{"sLot.1", "slot.1", "Slot.1"}, "SLOT.1", "Slot.1"},
      {{"VORNE.CFG", "VORNE.TOP"}, "vorne.top", "VORNE.TOP"},
      {{"VORNE.CFG"}, "VORNE.TOP", std::nullopt},
      {{}, "VORNE.CFG", std::nullopt},
      // Only ASCII letters fold: a byte above 7Fh names only itself.
      {{"\xE9T\xC9.1"}, "\xC9T\xC9.1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formats::PickFoldedName(c.entries, c.name), c.picked);
  }
  EXPECT_EQ(formats::DosUpper("vorne.$$$"), "VORNE.$$$");
}

}  // namespace
