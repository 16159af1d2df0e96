// The host's --message screen: how a launcher's text is laid out on the
// 80 x 25 text screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/message.h"

namespace {

TEST(MessageScreen, TheTextIsWrappedCentredAndKeptOnTheScreen) {
  // Two short lines and a blank one between: centred in the 23 rows above
  // the prompt, each indented by one column.
  // A line's own indent stays.
  std::vector<std::string> rows = host::MessageRows("First line\n\nsecond   line, spaced\n    game = x\n");
  ASSERT_EQ(rows.size(), 9u + 4u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(rows[i], "");
  EXPECT_EQ(rows[9], " First line");
  EXPECT_EQ(rows[10], "");
  EXPECT_EQ(rows[11], " second line, spaced");
  EXPECT_EQ(rows[12], "     game = x");

  // A long line breaks between words at 78 columns; a word longer than a
  // row is cut; control bytes and bytes past 7Eh never reach the screen.
  const std::string word(9, 'w');
  std::string line;
  for (int i = 0; i < 10; ++i) line += word + " ";
  rows = host::MessageRows(line + "\n" + std::string(100, 'x') + "\n\x1B[2J caf\xC3\xA9");
  std::vector<std::string> text;
  for (const auto& r : rows)
    if (!r.empty()) text.push_back(r);
  ASSERT_EQ(text.size(), 4u);
  EXPECT_EQ(text[0], " " + word + " " + word + " " + word + " " + word + " " + word + " " + word + " " + word);
  EXPECT_EQ(text[1], " " + word + " " + word + " " + word);
  EXPECT_EQ(text[2], " " + std::string(78, 'x'));
  EXPECT_EQ(text[3], " ?[2J caf??");
  for (const auto& r : rows) EXPECT_LE(r.size(), 79u);

  // More lines than the screen holds: the first 23 are shown.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "\n";
  rows = host::MessageRows(many);
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_EQ(rows.front(), " line 0");
  EXPECT_EQ(rows.back(), " line 22");
}

}  // namespace
