// The headless host keeps the sound card's output only when it writes a WAV
// file; otherwise a long run would hold every byte it ever played.
#include <gtest/gtest.h>

#include "host/host.h"
#include "support/dataset.h"
#include "support/module_fixture.h"
#include "support/support.h"

namespace {

TEST(HeadlessStream, KeptOnlyWhenAWavFileIsAskedFor) {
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
    host::ConnectHeadless(*m, options);
    EXPECT_THROW(frame::RunProgram(), machine::TimeLimitReached);
    ASSERT_TRUE(m->sound_blaster);
    m->sound_blaster->CatchUp();
    // Some 18 seconds of output at 16393 Hz after the start-up.
    EXPECT_GT(m->sound_blaster->bytes_played(), 16393u * 15);
    EXPECT_EQ(m->sound_blaster->output_pending(), wav ? m->sound_blaster->bytes_played() : 0u);
  }
}

}  // namespace
