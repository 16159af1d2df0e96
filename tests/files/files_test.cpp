// The files library: a file written as it goes is put in place whole or not
// at all, under the same rules as a file written at once; the PNG and WAV
// encoders refuse what they cannot encode and say what they hold.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "files/files.h"
#include "files/png.h"
#include "files/wav.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

std::string Text(const test::ScratchDir& dir, const std::string& name) {
  const auto bytes = dir.Read(name);
  return std::string(bytes.begin(), bytes.end());
}

size_t EntryCount(const fs::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(FileInProgress, IsInPlaceOnlyWhenCommitted) {
  for (const bool commit : {false, true}) {
    test::ScratchDir dir;
    dir.Write("run.trace", std::string("old lines\n"));
    ::chmod((dir / "run.trace").c_str(), 0640);
    {
      files::FileInProgress file;
      std::string error;
      ASSERT_TRUE(file.Open((dir / "run.trace").string(), files::WriteRules{}, error)) << error;
      std::fputs("new lines\n", file.stream());
      std::fflush(file.stream());
      // Until it is committed, the target holds its old bytes.
      EXPECT_EQ(Text(dir, "run.trace"), "old lines\n");
      if (commit) {
        EXPECT_TRUE(file.Commit(error)) << error;
      }
    }
    EXPECT_EQ(Text(dir, "run.trace"), commit ? "new lines\n" : "old lines\n") << commit;
    // No new file is left beside it, and a replaced file keeps its mode.
    EXPECT_EQ(EntryCount(dir.path()), 1u) << commit;
    struct stat st {};
    ASSERT_EQ(::stat((dir / "run.trace").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << commit;
  }
}

TEST(FileInProgress, ReplacesALinkOfItsNameAndRefusesWhatItMustNotReplace) {
  test::ScratchDir dir;
  dir.Write("elsewhere", std::string("kept\n"));
  fs::create_symlink(dir / "elsewhere", dir / "linked");
  dir.Write("shared", std::string("kept\n"));
  fs::create_hard_link(dir / "shared", dir / "shared-too");
  fs::create_directory(dir / "folder");
  struct Case {
    std::string name;
    bool opens;
    std::string says;
  } cases[] = {
      {"linked", true, ""},
      {"shared", false, "hard links"},
      {"folder", false, "is a directory"},
      {"missing/run.trace", false, "missing"},
  };
  for (const auto& c : cases) {
    files::FileInProgress file;
    std::string error;
    const bool opened = file.Open((dir / c.name).string(), files::WriteRules{}, error);
    ASSERT_EQ(opened, c.opens) << c.name << ": " << error;
    if (!opened) {
      EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
      continue;
    }
    std::fputs("new\n", file.stream());
    ASSERT_TRUE(file.Commit(error)) << error;
  }
  // The link was replaced by the new file; what it pointed to is untouched.
  EXPECT_FALSE(fs::is_symlink(dir / "linked"));
  EXPECT_EQ(Text(dir, "linked"), "new\n");
  EXPECT_EQ(Text(dir, "elsewhere"), "kept\n");
  EXPECT_EQ(Text(dir, "shared"), "kept\n");
}

TEST(WriteWhole, NeverReplaceTakesOnlyAFreeName) {
  // Whatever holds the name (a file, a link, a dangling link, a FIFO) stays
  // as it was and the write is refused; a free name gets the bytes whole,
  // with a new file's permissions.
  test::ScratchDir dir;
  dir.Write("file", std::string("earlier\n"));
  dir.Write("elsewhere", std::string("kept\n"));
  fs::create_symlink(dir / "elsewhere", dir / "link");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  files::WriteRules rules;
  rules.never_replace = true;
  const std::vector<uint8_t> bytes = {'n', 'e', 'w', '\n'};
  for (const char* taken : {"file", "link", "dangling", "fifo"}) {
    std::string error;
    EXPECT_FALSE(files::WriteWhole((dir / taken).string(), bytes, rules, error)) << taken;
    EXPECT_EQ(error, "exists already") << taken;
  }
  EXPECT_EQ(Text(dir, "file"), "earlier\n");
  EXPECT_EQ(Text(dir, "elsewhere"), "kept\n");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_EQ(EntryCount(dir.path()), 5u);
  std::string error;
  ASSERT_TRUE(files::WriteWhole((dir / "fresh").string(), bytes, rules, error)) << error;
  EXPECT_EQ(Text(dir, "fresh"), "new\n");
  EXPECT_EQ(EntryCount(dir.path()), 6u);
}

TEST(ReadInput, AFifoIsReadAtOnceOrOnceItsWriterComes) {
  test::ScratchDir dir;
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  // No writer: at once, empty (a settings file that is a FIFO never hangs).
  auto now = files::ReadInput(fifo, error);
  ASSERT_TRUE(now) << error;
  EXPECT_TRUE(now->empty());
  // Waiting: what a writer that comes later sends, to its end.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "wait 1\n", 7), 7);
    ::close(fd);
  });
  auto later = files::ReadInput(fifo, error, files::kMaxInputBytes, true);
  writer.join();
  ASSERT_TRUE(later) << error;
  EXPECT_EQ(std::string(later->begin(), later->end()), "wait 1\n");
}

TEST(Png, EncodersRefuseTooFewPixelsOrColoursAndNameTheSize) {
  std::vector<uint8_t> out;
  EXPECT_FALSE(files::EncodePng(4, 3, std::vector<uint8_t>(4 * 3 * 3 - 1), out));
  EXPECT_FALSE(files::EncodeIndexedPng(4, 3, std::vector<uint8_t>(11), std::vector<uint8_t>(768), out));
  EXPECT_FALSE(files::EncodeIndexedPng(4, 3, std::vector<uint8_t>(12), std::vector<uint8_t>(767), out));
  EXPECT_TRUE(out.empty());
  for (const bool indexed : {false, true}) {
    out.clear();
    ASSERT_TRUE(indexed ? files::EncodeIndexedPng(4, 3, std::vector<uint8_t>(12), std::vector<uint8_t>(768), out)
                        : files::EncodePng(4, 3, std::vector<uint8_t>(36), out));
    ASSERT_GT(out.size(), 26u);
    EXPECT_EQ(std::string(out.begin() + 1, out.begin() + 4), "PNG");
    // IHDR: width and height big-endian, then bit depth 8 and the colour type.
    EXPECT_EQ(out[19], 4);
    EXPECT_EQ(out[23], 3);
    EXPECT_EQ(out[24], 8);
    EXPECT_EQ(out[25], indexed ? 3 : 2);
  }
}

TEST(Wav, HeaderCountsTheSamplesAtTheirRate) {
  const std::vector<uint8_t> samples = {0x80, 0x81, 0x7f};
  const auto bytes = files::EncodeWav(22222, samples);
  ASSERT_EQ(bytes.size(), 44u + samples.size());
  auto word = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(word(4), 36u + samples.size());
  EXPECT_EQ(word(24), 22222u);  // samples a second
  EXPECT_EQ(word(28), 22222u);  // bytes a second: one byte a sample
  EXPECT_EQ(word(40), samples.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()), samples);
}

TEST(Wav, AFileWrittenAsItGoesHasTheBytesOfTheWholeEncoding) {
  // Pieces of any size, the rate changing on the way (the header gives the
  // last), or no samples at all: the same bytes as EncodeWav of them all;
  // a writer never finished leaves the old file.
  test::ScratchDir dir;
  const std::string path = (dir / "out.wav").string();
  std::vector<uint8_t> all;
  for (int i = 0; i < 70000; ++i) all.push_back(uint8_t(i * 7 + i / 300));
  const std::span<const uint8_t> samples(all);
  for (const auto& pieces : std::vector<std::vector<size_t>>{{}, {1}, {0, 3, 0}, {16384, 16384, 16384, 20848}, {69999, 1}}) {
    SCOPED_TRACE(pieces.size());
    files::WavWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, error)) << error;
    size_t at = 0;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
      writer.Append(i % 2 ? 8196 : 16393, samples.subspan(at, pieces[i]));
      at += pieces[i];
    }
    const size_t last = pieces.empty() ? 0 : pieces.back();
    ASSERT_TRUE(writer.Finish(22222, samples.subspan(at, last), error)) << error;
    auto bytes = files::ReadInput(path, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(*bytes, files::EncodeWav(22222, samples.first(at + last)));
  }
  {
    files::WavWriter dropped;
    std::string error;
    ASSERT_TRUE(dropped.Open(path, error));
    dropped.Append(8196, samples);
  }
  std::string error;
  auto bytes = files::ReadInput(path, error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_EQ(bytes->size(), 44u + 69999 + 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Wav, AFifoGetsTheUnknownLengthHeaderAndTheSamplesAsTheyCome) {
  test::ScratchDir dir;
  const std::string path = (dir / "sound").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  files::WavWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(path, error)) << error;
  std::vector<uint8_t> first(5000, 0x81), second(3, 0x7f);
  writer.Append(16393, first);
  std::vector<uint8_t> got(65536);
  // Before the end: the header and the first samples.
  const ssize_t n = ::read(reader, got.data(), got.size());
  ASSERT_EQ(n, ssize_t(44 + first.size()));
  auto word = [&](size_t at) { return uint32_t(got[at] | got[at + 1] << 8 | got[at + 2] << 16 | got[at + 3] << 24); };
  EXPECT_EQ(std::string(got.begin(), got.begin() + 4), "RIFF");
  EXPECT_EQ(word(4), files::kWavUnknownLength);
  EXPECT_EQ(word(24), 16393u);
  EXPECT_EQ(word(40), files::kWavUnknownLength);
  EXPECT_EQ(got[44], 0x81);
  ASSERT_TRUE(writer.Finish(8196, second, error)) << error;
  EXPECT_EQ(::read(reader, got.data(), got.size()), ssize_t(second.size()));
  ::close(reader);
  EXPECT_TRUE(std::filesystem::is_fifo(path));
}

}  // namespace
