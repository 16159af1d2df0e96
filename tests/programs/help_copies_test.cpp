// Each program's --help is the one list of its options and commands; the
// copies a player meets elsewhere name the same ones: its manual page, its
// bash completion, README's host-option table and the setup guide's field
// table. An option added to a program and to none of them, or one a copy
// still offers after the program dropped it, fails here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

using Words = std::set<std::string>;

struct Program {
  const char* name;
  const char* path;
};

const Program kPrograms[] = {
    {"vorne-menu", VORNE_MENU_PATH},         {"vorne-bank", VORNE_BANK_PATH},
    {"vorne-mod2bank", VORNE_MOD2BANK_PATH}, {"vorne-setup", VORNE_SETUP_PATH},
    {"vorne-play", VORNE_PLAY_PATH},
};

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(VORNE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Help(const char* path) {
  auto run = test::RunExecutable(path, {"--help"}, 60);
  EXPECT_EQ(run.exit_code, 0) << path << ": " << run.err;
  return run.out;
}

// Every --option a text names.
Words LongOptions(const std::string& text) {
  Words out;
  static const std::regex option("--[a-z][a-z0-9-]*");
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) out.insert(it->str());
  return out;
}

// A manual page's text as it reads: roff's \- a plain -, its comments left
// out.
std::string ManualText(const std::string& page) {
  std::istringstream in(page);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.starts_with(".\\\"")) continue;
    for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
    out += line + "\n";
  }
  return out;
}

Words Minus(const Words& a, const Words& b) {
  Words out;
  for (const auto& w : a)
    if (!b.contains(w)) out.insert(w);
  return out;
}

Words Union(const Words& a, const Words& b) {
  Words out = a;
  out.insert(b.begin(), b.end());
  return out;
}

// The words of the first `compgen -W '...'` after `after` in a completion.
Words CompgenWords(const std::string& completion, const std::string& after) {
  size_t at = completion.find(after);
  EXPECT_NE(at, std::string::npos) << after;
  at = completion.find("compgen -W '", at);
  EXPECT_NE(at, std::string::npos) << after;
  at += 12;
  std::istringstream in(completion.substr(at, completion.find('\'', at) - at));
  return Words(std::istream_iterator<std::string>(in), {});
}

// The first word of each entry of a --help section: the lines indented by
// two spaces after the line `heading` begins (blank and further indented
// lines before them skipped), up to the first line that is neither an
// entry nor an entry's next line.
Words SectionWords(const std::string& help, const std::string& heading) {
  std::istringstream in(help);
  std::string line;
  while (std::getline(in, line) && !line.starts_with(heading)) {
  }
  EXPECT_TRUE(in) << heading;
  Words out;
  while (std::getline(in, line)) {
    if (line.starts_with("    ") || (line.empty() && out.empty())) continue;
    if (!line.starts_with("  ")) break;
    std::istringstream words(line);
    std::string word;
    words >> word;
    out.insert(word);
  }
  return out;
}

// The cells of a Markdown table, row by row: the table whose header row is
// `header`, up to the blank line after it.
std::vector<std::vector<std::string>> TableRows(const std::string& text, const std::string& header) {
  std::vector<std::vector<std::string>> out;
  size_t begin = text.find(header);
  EXPECT_NE(begin, std::string::npos) << header;
  if (begin == std::string::npos) return out;
  std::istringstream rows(text.substr(begin, text.find("\n\n", begin) - begin));
  for (std::string row; std::getline(rows, row);) {
    std::vector<std::string> cells;
    for (size_t at = 1, next; (next = row.find('|', at)) != std::string::npos; at = next + 1)
      cells.push_back(row.substr(at, next - at));
    out.push_back(cells);
  }
  return out;
}

TEST(HelpCopies, EveryOptionOfAProgramIsInItsManualPageAndItsPageNamesNoOther) {
  Words every;
  for (const auto& p : kPrograms) every = Union(every, LongOptions(Help(p.path)));
  const Words menu = LongOptions(Help(VORNE_MENU_PATH));
  for (const auto& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const Words help = LongOptions(Help(p.path));
    const Words page = LongOptions(ManualText(ReadSource(std::string("dist/") + p.name + ".6")));
    // vorne-play passes the menu's options on; its help names a few of
    // them as examples, which its page need not repeat.
    const Words passed_on = std::string(p.name) == "vorne-play" ? menu : Words{};
    EXPECT_THAT(Minus(Minus(help, page), passed_on), testing::IsEmpty()) << "in --help, not in the page";
    EXPECT_THAT(Minus(page, every), testing::IsEmpty()) << "in the page, no program's option";
  }
}

TEST(HelpCopies, EveryOptionOfAProgramIsCompletedAndTheCompletionOffersNoOther) {
  const Words menu = LongOptions(Help(VORNE_MENU_PATH));
  for (const auto& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const Words help = LongOptions(Help(p.path));
    const Words completed = LongOptions(ReadSource(std::string("dist/bash-completion/") + p.name));
    // vorne-play completes the menu's options, which it passes on.
    const Words offered = std::string(p.name) == "vorne-play" ? Union(help, menu) : help;
    EXPECT_THAT(Minus(help, completed), testing::IsEmpty()) << "in --help, not completed";
    EXPECT_THAT(Minus(completed, offered), testing::IsEmpty()) << "completed, not in --help";
  }
}

TEST(HelpCopies, TheCompletionsOfferTheCommandsAndFieldsTheHelpLists) {
  const std::string bank = ReadSource("dist/bash-completion/vorne-bank");
  EXPECT_EQ(Minus(CompgenWords(bank, "COMP_CWORD == 1"), LongOptions(bank)),
            Union(SectionWords(Help(VORNE_BANK_PATH), "commands:"), {"help"}));  // help: --help's other name
  const std::string setup = ReadSource("dist/bash-completion/vorne-setup");
  const std::string setup_help = Help(VORNE_SETUP_PATH);
  EXPECT_EQ(Minus(CompgenWords(setup, "\"\")"), LongOptions(setup)), SectionWords(setup_help, "usage:"));
  const Words fields = SectionWords(setup_help, "Fields for set");
  EXPECT_EQ(fields.size(), 14u);
  size_t at = setup.find("local fields='") + 14;
  std::istringstream in(setup.substr(at, setup.find('\'', at) - at));
  EXPECT_EQ(Words(std::istream_iterator<std::string>(in), {}), fields);
}

// The line after each .TP of a manual page's section, as it reads: the
// entry's term.
std::vector<std::string> ManualTerms(const std::string& page, const std::string& section) {
  std::istringstream in(ManualText(page));
  std::string line;
  while (std::getline(in, line) && line != ".SH " + section) {
  }
  EXPECT_TRUE(in) << section;
  std::vector<std::string> out;
  for (bool entry = false; std::getline(in, line) && !line.starts_with(".SH");) {
    if (entry) out.push_back(line);
    entry = line == ".TP";
  }
  return out;
}

// The first word of each entry's term (after its font macro).
Words ManualEntries(const std::string& page, const std::string& section) {
  Words out;
  for (const auto& term : ManualTerms(page, section)) {
    std::istringstream words(term);
    std::string macro, word;
    if (words >> macro >> word) out.insert(word);
  }
  return out;
}

TEST(HelpCopies, ReadmesHostOptionTableIsTheMenusOptions) {
  Words table;
  // The first column only: the meanings name other options.
  for (const auto& row : TableRows(ReadSource("README.md"), "| Host option | Meaning |"))
    if (!row.empty()) table = Union(table, LongOptions(row[0]));
  EXPECT_EQ(table, LongOptions(Help(VORNE_MENU_PATH)));
}

TEST(HelpCopies, TheSetupGuidesFieldTableIsTheFieldsOfSet) {
  Words names, records;
  static const std::regex quoted("`([A-Za-z0-9.-]+)`");
  auto quoted_words = [](const std::string& cell, Words& into) {
    for (std::sregex_iterator it(cell.begin(), cell.end(), quoted), e; it != e; ++it) into.insert((*it)[1]);
  };
  for (const auto& row : TableRows(ReadSource("docs/vorne-setup.md"), "| FIELD | Record field | VALUE |")) {
    ASSERT_EQ(row.size(), 3u);
    quoted_words(row[0], names);
    quoted_words(row[1], records);
  }
  const std::string help = Help(VORNE_SETUP_PATH);
  EXPECT_EQ(names, SectionWords(help, "Fields for set"));
  // The help names each field's record field; the table gives a range for
  // the keys (KeyCodeLeft ... KeyCodeFire2) and both progress bytes.
  std::istringstream in(help.substr(help.find("Fields for set")));
  Words help_records;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name, record;
    if (line.starts_with("  ") && (words >> name >> record)) help_records.insert(record);
  }
  records.erase("ProgressMinor");
  for (const auto& record : records) EXPECT_TRUE(help_records.contains(record)) << record;
}

TEST(HelpCopies, TheManualPagesDescribeTheCommandsAndFieldsTheHelpLists) {
  EXPECT_EQ(ManualEntries(ReadSource("dist/vorne-bank.6"), "COMMANDS"),
            SectionWords(Help(VORNE_BANK_PATH), "commands:"));
  const std::string page = ReadSource("dist/vorne-setup.6");
  const std::string help = Help(VORNE_SETUP_PATH);
  EXPECT_EQ(ManualEntries(page, "COMMANDS"), SectionWords(help, "usage:"));
  // The fields of set, each in bold in the page's sentence that lists them.
  const std::string text = ManualText(page);
  size_t begin = text.find("The fields:");
  ASSERT_NE(begin, std::string::npos);
  const std::string sentence = text.substr(begin, text.find(".\n", begin) - begin);
  static const std::regex bold("\\\\fB([a-z0-9.-]+)\\\\fR");
  Words fields;
  for (std::sregex_iterator it(sentence.begin(), sentence.end(), bold), e; it != e; ++it) fields.insert((*it)[1]);
  EXPECT_EQ(fields, SectionWords(help, "Fields for set"));
}

// The numbers a text names.
Words Numbers(const std::string& text) {
  Words out;
  static const std::regex number("[0-9]+");
  for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it) out.insert(it->str());
  return out;
}

TEST(HelpCopies, TheMenusExitCodesAreTheSameInReadmeTheLaunchersContractAndTheManualPage) {
  auto first_column = [](const std::string& text, const std::string& header) {
    Words codes;
    for (const auto& row : TableRows(text, header))
      if (!row.empty()) codes = Union(codes, Numbers(row[0]));
    return codes;
  };
  const Words readme = first_column(ReadSource("README.md"), "| Code | Meaning |\n");
  EXPECT_EQ(readme, (Words{"0", "1", "2", "6", "64", "100", "124", "203", "255"}));
  EXPECT_EQ(first_column(ReadSource("docs/launcher.md"), "| Code | Meaning | What the launcher does |"), readme);
  // The page's entries: ".BR 0 \", \" 2 ..." names three codes in one.
  Words page;
  for (const auto& term : ManualTerms(ReadSource("dist/vorne-menu.6"), "EXIT STATUS")) page = Union(page, Numbers(term));
  EXPECT_EQ(page, readme);
}

}  // namespace
