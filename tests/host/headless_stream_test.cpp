// The headless host writes the sound card's output to the WAV file as it
// plays, and keeps none when there is no WAV file; either way a long run
// holds no more than a chunk of sound.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/wav.h"
#include "host/host.h"
#include "support/dataset.h"
#include "support/module_fixture.h"
#include "support/support.h"

namespace {

TEST(HeadlessStream, WrittenAsItPlaysToAWavFileAndOtherwiseDropped) {
  for (bool wav : {false, true}) {
    SCOPED_TRACE(wav ? "--wav" : "no --wav");
    test::ScratchDir dir;
    auto data = test::MinimalDataSet();
    data.SetEntry("VORNE.-0", "INS.4MD", test::TinyModuleEntry());
    data.Install(dir.path());
    host::HostOptions options;
    options.headless = true;
    if (wav) options.wav_path = (dir / "out.wav").string();
    options.machine.time_limit_ns = 20ull * 1000000000ull;
    auto m = test::FreshMachine(dir.path(), {"-RUN"}, options.machine);
    files::WavWriter writer;
    std::string error;
    if (wav) {
      ASSERT_TRUE(writer.Open(options.wav_path, error)) << error;
    }
    host::ConnectHeadless(*m, options, &writer);
    EXPECT_THROW(frame::RunProgram(), machine::TimeLimitReached);
    ASSERT_TRUE(m->sound_blaster);
    m->sound_blaster->CatchUp();
    // Some 18 seconds of output at 16393 Hz after the start-up.
    EXPECT_GT(m->sound_blaster->bytes_played(), 16393u * 15);
    const uint64_t played = m->sound_blaster->bytes_played();
    if (!wav) {
      EXPECT_EQ(m->sound_blaster->output_pending(), 0u);
      continue;
    }
    // What has not gone to the file is less than a chunk and a DMA block.
    EXPECT_LT(m->sound_blaster->output_pending(), machine::SoundBlaster::kOutputChunk + 65536);
    EXPECT_EQ(writer.samples_written() + m->sound_blaster->output_pending(), played);
    ASSERT_TRUE(host::FinishWav(*m, writer, error)) << error;
    auto bytes = files::ReadInput(options.wav_path, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(bytes->size(), 44 + played);
  }
}

}  // namespace
