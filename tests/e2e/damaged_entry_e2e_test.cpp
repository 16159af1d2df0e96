// Damaged bank entries in a run: the program serves what the entry's stream
// decodes to, as far as it goes, and goes on; standard error names each
// damaged entry once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dcl/explode.h"
#include "e2e/scenario.h"
#include "support/bank_bytes.h"

namespace {

// Rewrites bank file `bank` of the scenario's directory entry by entry:
// `change` may alter an entry's packed data and its stated unpacked size.
void RewriteBank(const test::Scenario& s, const std::string& bank,
                 const std::function<void(const std::string& name, std::vector<uint8_t>& packed, int64_t& size)>& change) {
  const auto bytes = s.ReadFile(bank);
  const auto parsed = test::ParseBank(bytes);
  ASSERT_TRUE(parsed.Intact());
  std::vector<uint8_t> out;
  for (const auto& entry : parsed.entries) {
    std::vector<uint8_t> packed(entry.packed.begin(), entry.packed.end());
    int64_t size = entry.header.unpacked_size;
    change(entry.header.Name(), packed, size);
    auto whole = test::WriteEntry(entry.header.Name(), packed, size);
    out.insert(out.end(), whole.begin(), whole.end());
  }
  s.WriteFile(bank, out);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The help screen's first two pages, page 1 again, then out and item 0.
void VisitHelp(test::Scenario& s) {
  s.WaitForMenu();
  for (int i = 0; i < 4; ++i) s.Tap("Down");
  s.Tap("Enter").Shot("page1").Tap("Right").Shot("page2").Tap("Left").Shot("page1again");
  s.Tap("LAlt");
  for (int i = 0; i < 4; ++i) s.Tap("Up");
  s.Tap("Enter");
}

TEST(DamagedEntryE2e, AHelpPageWhoseHeaderSaysOneByteMoreIsShownAsTheIntactOne) {
  test::Scenario intact;
  VisitHelp(intact);
  const auto want = intact.Run(test::WithoutTrace());
  ASSERT_EQ(want.exit_code, 0) << want.err;
  ASSERT_EQ(want.err, "");

  test::Scenario s;
  int64_t stated = 0;
  RewriteBank(s, "order.-0", [&](const std::string& name, std::vector<uint8_t>&, int64_t& size) {
    if (name == "HELP1.INS") stated = ++size;
  });
  ASSERT_GT(stated, 1);
  VisitHelp(s);
  const auto run = s.Run(test::WithoutTrace());
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  for (const char* shot : {"page1", "page2", "page1again"}) {
    EXPECT_EQ(run.ShotNamed(shot).pixels, want.ShotNamed(shot).pixels) << shot;
    EXPECT_EQ(run.ShotNamed(shot).dac, want.ShotNamed(shot).dac) << shot;
  }
  // Opened twice, named once.
  const std::string line = "Entry HELP1.INS in bank order.-0 is damaged (shorter than its header says); " +
                           std::to_string(stated - 1) + " of " + std::to_string(stated) + " bytes served.\n";
  EXPECT_EQ(run.err, line);
  EXPECT_TRUE(test::EndCheckLines(run.err).empty());
}

TEST(DamagedEntryE2e, AnAdvertCutInsideACodeIsDrawnAsFarAsItGoesAndTheScreenGoesOn) {
  test::Scenario s;
  const auto picture = s.Picture("ADVERT.2");
  size_t cut_at = 0;
  RewriteBank(s, "VORNE.-0", [&](const std::string& name, std::vector<uint8_t>& packed, int64_t&) {
    if (name != "ADVERT.2") return;
    // The first cut past the middle that falls inside a code.
    for (size_t n = packed.size() / 2; n < packed.size(); ++n) {
      std::vector<uint8_t> out;
      if (dcl::Explode(std::span(packed).first(n), out) == dcl::ExplodeResult::IncompleteCode) {
        cut_at = n;
        break;
      }
    }
    packed.resize(cut_at);
  });
  ASSERT_GT(cut_at, 0u);
  s.WaitForMenu();
  for (int i = 0; i < 5; ++i) s.Tap("Down");
  s.Tap("Enter").Tap("Right").Shot("a2").Tap("Right").Shot("a3").Tap("Left").Shot("a2again").Tap("Esc");
  for (int i = 0; i < 5; ++i) s.Tap("Up");
  s.Tap("Enter");
  const auto run = s.Run(test::WithoutTrace());
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;

  // The damaged picture's first rows are there; the next one is whole.
  const auto a2 = run.ShotNamed("a2");
  EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + 320 * 10, a2.pixels.begin()));
  EXPECT_EQ(run.ShotNamed("a2again").pixels, a2.pixels);
  const auto a3 = run.ShotNamed("a3");
  const auto third = s.Picture("ADVERT.3");
  EXPECT_TRUE(std::equal(third.begin(), third.begin() + 320 * 190, a3.pixels.begin()));
  // Named once. (The reader's last 2048-byte piece runs on into the next
  // entry, as the DOS reader's did, so the decoder may read on past the cut
  // into bytes that are no part of this stream.)
  EXPECT_EQ(Count(run.err, "Entry ADVERT.2 in bank vorne.-0 is damaged ("), 1u) << run.err;
  EXPECT_EQ(Count(run.err, "\n"), 1u) << run.err;
  EXPECT_TRUE(test::EndCheckLines(run.err).empty());
}

}  // namespace
