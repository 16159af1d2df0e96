// Decimal seconds: one grammar for the input script's waits and holds, the
// host's --max-seconds and the browser page (which reads the same table of
// cases in tests/web/seconds_test.mjs).
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/input_script.h"
#include "host/printable.h"

namespace {

// Each test loads the same table of texts and expected nanoseconds and sends the texts through one
// way in: the bare parser, the input script's wait and hold, or the command line. A text without
// nanoseconds has to be refused, and the script and the command line then have to give their own
// message. A new row in the table therefore has to hold for all three.
struct SecondsCase {
  std::string text;
  std::optional<uint64_t> ns;  // nullopt: refused
};

std::vector<SecondsCase> ReadCases() {
  std::ifstream in(std::string(VORNE_SOURCE_DIR) + "/tests/host/decimal_seconds.txt");
  std::vector<SecondsCase> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The search starts at 1 to pass over the opening quote, so a line with two quotes side by
    // side gives close = 1 and an empty text.
    const size_t close = line.find('"', 1);
    EXPECT_TRUE(line[0] == '"' && close != std::string::npos) << line;
    // EXPECT_TRUE records the failure but goes on, so a malformed line is skipped here before npos
    // is used as an index.
    if (line[0] != '"' || close == std::string::npos) continue;
    const std::string given = line.substr(line.find_first_not_of(' ', close + 1));
    cases.push_back({line.substr(1, close - 1), given == "refused" ? std::nullopt : std::optional(std::stoull(given))});
  }
  return cases;
}

TEST(DecimalSeconds, TheParserGivesTheTablesNanoseconds) {
  const auto cases = ReadCases();
  // A file that didn't open yields no lines, and the loop below would then pass without testing
  // anything.
  ASSERT_GT(cases.size(), 30u);
  for (const auto& c : cases) EXPECT_EQ(host::ParseDecimalSeconds(c.text), c.ns) << '"' << c.text << '"';
}

TEST(DecimalSeconds, ScriptWaitsAndHoldsTakeTheSameGrammar) {
  for (const auto& c : ReadCases()) {
    // A word of the script holds no blank, and an empty one is no word.
    if (c.text.empty() || c.text.find(' ') != std::string::npos) continue;
    // The wait makes no event of its own; the press after it carries the time waited.
    auto waited = host::ParseInputScript("wait " + c.text + "\npress A\n");
    auto held = host::ParseInputScript("hold A " + c.text + "\n");
    if (!c.ns) {
      const std::string says = "bad number of seconds '" + host::PrintableScreenLine(c.text) + "'";
      ASSERT_TRUE(waited.error) << c.text;
      EXPECT_EQ(waited.error->message, says);
      ASSERT_TRUE(held.error) << c.text;
      EXPECT_EQ(held.error->message, says);
      continue;
    }
    ASSERT_FALSE(waited.error) << c.text << ": " << waited.error->message;
    ASSERT_EQ(waited.events.size(), 1u);
    EXPECT_EQ(waited.events[0].at_ns, *c.ns) << c.text;
    ASSERT_FALSE(held.error) << c.text << ": " << held.error->message;
    ASSERT_EQ(held.events.size(), 2u);
    EXPECT_EQ(held.events[1].at_ns, *c.ns) << c.text;
  }
}

TEST(DecimalSeconds, MaxSecondsTakesTheSameGrammarAboveZero) {
  for (const auto& c : ReadCases()) {
    host::HostOptions options;
    auto error = host::ParseOptions({"--headless", "--max-seconds", c.text}, options);
    // Zero nanoseconds is good grammar but no limit, so it goes to the refusal branch with the
    // same message as a malformed text.
    if (c.ns && *c.ns > 0) {
      EXPECT_FALSE(error) << '"' << c.text << "\": " << *error;
      EXPECT_EQ(options.machine.time_limit_ns, *c.ns) << c.text;
      EXPECT_TRUE(options.max_seconds_given);
    } else {
      ASSERT_TRUE(error) << '"' << c.text << '"';
      EXPECT_EQ(*error, "--max-seconds takes a number of seconds above 0, such as 30, 2.5 or .5");
    }
  }
}

}  // namespace
