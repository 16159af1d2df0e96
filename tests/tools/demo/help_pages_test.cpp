// The builder's check of help page sources: every fault a page could have
// on the screen stops the build with the source's line.
#include <gtest/gtest.h>

#include <stdexcept>

#include "help_pages.h"

namespace {

// A bank with one frames font whose frames are 6 x 12 for the printable
// characters, a second font, and a 100 x 50 picture.
demo::HelpBank SmallBank() {
  demo::HelpBank bank;
  bank.frames = [](const std::string& name) -> std::optional<std::vector<demo::Sprite>> {
    if (name != "char12.jft" && name != "other.jft") return std::nullopt;
    std::vector<demo::Sprite> frames(256, demo::Sprite{1, 1, {0}});
    for (int c = 32; c < 127; ++c) frames[size_t(c)] = demo::Sprite{6, 12, std::vector<uint8_t>(72, 16)};
    return frames;
  };
  bank.picture_size = [](const std::string& name) -> std::optional<std::pair<int, int>> {
    if (name == "pic.pcx") return std::pair{100, 50};
    return std::nullopt;
  };
  return bank;
}

std::string Compile(const std::string& source) {
  std::string frames = "char12.jft";
  const auto bytes = demo::CompileHelpPage("page.txt", source, SmallBank(), frames);
  return {bytes.begin(), bytes.end()};
}

TEST(HelpPageSource, EscapesBecomeBytesAndEveryLineEndsWithALineFeed) {
  EXPECT_EQ(Compile("!a page\n-{C9}Title{C8} and {{braces}\n-\n#85\n*other.jft\n^ 10 120 pic.pcx\n-last"),
            "!a page\n-\xC9Title\xC8 and {braces}\n-\n#85\n*other.jft\n^ 10 120 pic.pcx\n-last\n");
  std::string frames = "char12.jft";
  demo::CompileHelpPage("page.txt", "*other.jft\n", SmallBank(), frames);
  EXPECT_EQ(frames, "other.jft");  // the caller learns which font the page ends on
}

TEST(HelpPageSource, FaultsStopTheBuildWithTheirLine) {
  const std::string long_line = "-" + std::string(80, 'a') + "\n";
  // 46 characters of 6 + 1 pixels from x 3 reach past column 319 (45 do not).
  const std::string wide_line = "-" + std::string(46, 'a') + "\n";
  EXPECT_NO_THROW(Compile("-" + std::string(45, 'a') + "\n"));
  EXPECT_NO_THROW(Compile("^ 10 149 pic.pcx\n"));  // rows 149..198, the last row of the text area
  std::string many_lines;
  for (int i = 0; i < 31; ++i) many_lines += "!\n";
  std::string low_text;
  for (int i = 0; i < 15; ++i) low_text += "-text\n";
  const struct {
    std::string source;
    const char* says;
  } cases[] = {
      {"-fine\n\n-after\n", "page.txt:2: an empty line has no command"},
      {"-fine\r\n", "page.txt:1: carriage return"},
      {"?what\n", "page.txt:1: unknown command '?'"},
      {long_line, "longer than 80 characters"},
      {wide_line, "text wider than the screen"},
      {many_lines, "page.txt:31: a page holds at most 30 lines"},
      {low_text, "page.txt:15: text below the text area"},
      {"-a{C}b\n", "'{' starts neither"},
      {"-caf\xE9\n", "no glyph for character 233"},
      {"*missing.jft\n", "no frames file missing.jft"},
      {"^ 10 120 nothere.pcx\n", "no picture nothere.pcx"},
      {"^250 120 pic.pcx\n", "leaves the screen"},
      {"^ 10  10 pic.pcx\n", "outside the text area"},
      {"^ 10 150 pic.pcx\n", "outside the text area"},  // rows 150..199: one too low
      {"-text\n^ 10  40 pic.pcx\n", "page.txt:2: picture pic.pcx covers the text of line 1"},
      {"^ 10  30 pic.pcx\n-text\n", "page.txt:1: picture pic.pcx covers the text of line 2"},
      {"^210 145 pic.pcx\n", "covers the page arrows"},
      {"^ 10 120\n", "\"^XXX YYY NAME\""},
      {"^10  120 pic.pcx\n", "padded on the left"},  // TextToInt reads "10 " as 0
      {"^ 1x 120 pic.pcx\n", "padded on the left"},
      {"#red\n", "'#' and a decimal number"},
  };
  for (const auto& c : cases) {
    try {
      Compile(c.source);
      ADD_FAILURE() << "accepted: " << c.source;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
