// The browser build against the native build, like with like: virtual
// seconds of the idle menu run per wall second with pacing off, each timed
// inside its own process (the page by performance.now around the run in a
// warm tab, the native side by the benchmark binary's HeadlessIdleRun, both
// from a made machine to the program's end, so neither counts loading or a
// process start); then the page's time from navigation to its first
// presented frame, and the size of what the page loads. The goals are
// printed beside the figures.
//
//   node bench/web_idle.mjs BUILD_DIR [SECONDS] [NATIVE_VORNE_MENU] [NATIVE_BENCH]
//
// BUILD_DIR is a tree whose `web` target built BUILD_DIR/page (make bench's
// build/bench, make web's build/web, or make test's build/test); the native
// host defaults to BUILD_DIR/vorne-menu and the benchmark binary to
// BUILD_DIR/bench/vorne_bench (a tree configured with -DVORNE_BENCH=ON).
// Without that binary only the native process's figure is given, which
// counts its start. SECONDS bounds each run (default 120, the benchmark
// binary's bound); the menu's idle time-out ends it before.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [buildArg, secondsArg, menuArg, benchArg] = process.argv.slice(2);
if (!buildArg) {
  console.error('usage: node bench/web_idle.mjs BUILD_DIR [SECONDS] [NATIVE_VORNE_MENU] [NATIVE_BENCH]');
  process.exit(2);
}
const build = path.resolve(buildArg);
process.env.VORNE_WEB_PAGE = path.join(build, 'page');
process.env.VORNE_WEB_DATA ||= path.join(build, 'demo-data');
process.env.VORNE_MENU = path.resolve(menuArg || path.join(build, 'vorne-menu'));
process.env.VORNE_WEB_MODULES ||= path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'tests', 'web', 'node_modules');
const seconds = Number(secondsArg || 120);
const benchBinary = path.resolve(benchArg || path.join(build, 'bench', 'vorne_bench'));
const kSpeedGoal = 0.5;
const kFirstFrameGoalMs = 250;

const { openBrowser, requirePage, servePage, runResult, scratchDir, env } = await import('../tests/web/harness.mjs');
requirePage();

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kRuns = 7;
const kPageRuns = 16;
const kWarmRuns = 4;

// The browser first: it reports the run's virtual length, which is the same
// in both hosts (the same program on the same data), whether the run ends
// at the bound or by the menu's idle time-out. The page runs the menu again
// in the same tab, so the later runs are timed with the code compiled at
// its best: the browser compiles the .wasm quickly first and again, better,
// for the functions that turn out hot, which takes a few of these short
// runs; the first kWarmRuns are left out, as the native binary's warm-up
// is.
const { server, url } = await servePage();
const browserRates = [];
let virtualSeconds = 0;
{
  const { browser, page } = await openBrowser();
  await page.goto(`${url}?paced=0&max-seconds=${seconds}`);
  for (let run = 0; run < kPageRuns; ++run) {
    const result = await runResult(page, 600000);
    if (result.code !== 124 && result.code !== 100) throw new Error(`the page's run ended with ${result.code}`);
    virtualSeconds = result.virtualSeconds;
    if (run >= kWarmRuns) browserRates.push(result.virtualSeconds / (result.wallMs / 1000));
    if (run + 1 < kPageRuns) await page.keyboard.press('Enter');
  }
  await browser.close();
}
// The first presented frame of a first visit (no service worker yet), paced
// as a player opens it: on the loopback, and over an emulated network of
// 40 ms round trip and 20 Mbit/s, where fetching the .wasm with the page
// rather than after vorne-menu.js has run shows.
async function firstFrameMs(network) {
  const { browser, page } = await openBrowser();
  if (network) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 2.5e6, uploadThroughput: 2.5e6 });
  }
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.firstFrameMs !== undefined, null, { timeout: 60000 });
  const ms = Number(await page.evaluate(() => document.documentElement.dataset.firstFrameMs));
  await browser.close();
  return ms;
}
const firstFrames = [];
const firstFramesNetwork = [];
for (let i = 0; i < 3; ++i) {
  firstFrames.push(await firstFrameMs(false));
  firstFramesNetwork.push(await firstFrameMs(true));
}
server.close();

// The native process as a launcher starts it: its start and the loading of
// the program count, so this is for reference only.
const nativeProcess = [];
for (let run = 0; run < kRuns; ++run) {
  const dir = scratchDir();
  fs.cpSync(env.data, dir, { recursive: true });
  const start = process.hrtime.bigint();
  const result = spawnSync(env.menu, ['--headless', '--dir', dir, '--max-seconds', String(seconds), '--', '-RUN']);
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  if (result.status !== 124 && result.status !== 100) throw new Error(`the native run ended with ${result.status}`);
  if (run > 0) nativeProcess.push(virtualSeconds / wall);
}
// The same run in the native benchmark binary's process, repeated on fresh
// machines: the median of the repetitions' rates and their virtual length.
let native = null;
if (fs.existsSync(benchBinary)) {
  const out = path.join(scratchDir(), 'idle.json');
  const result = spawnSync(benchBinary, ['--benchmark_filter=^HeadlessIdleRun$', `--benchmark_repetitions=${kRuns}`,
                                         '--benchmark_min_time=1', `--benchmark_out=${out}`, '--benchmark_out_format=json'],
                           { encoding: 'utf8', maxBuffer: 64 << 20 });
  if (result.status !== 0) throw new Error(`${benchBinary} failed: ${result.stderr}`);
  const runs = JSON.parse(fs.readFileSync(out, 'utf8')).benchmarks.filter((b) => b.run_type === 'iteration');
  native = { rate: median(runs.map((b) => b.virtual_s_per_wall_s)), virtualSeconds: runs[0].virtual_s };
}

const size = (name) => fs.statSync(path.join(env.page, name)).size;
const gzipped = (name) => zlib.gzipSync(fs.readFileSync(path.join(env.page, name)), { level: 9 }).length;
const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
const browser = median(browserRates);
console.log(`idle menu, pacing off, virtual s per wall s, each timed in its own process (median):`);
console.log(`  browser page      ${browser.toFixed(1)}  (${virtualSeconds} virtual s a run, runs ${kWarmRuns + 1}..${kPageRuns} in one tab)`);
if (native) {
  console.log(`  native in-process ${native.rate.toFixed(1)}  (${native.virtualSeconds} virtual s a run, ${benchBinary})`);
  const ratio = browser / native.rate;
  console.log(`  page / native     ${ratio.toFixed(2)}  (goal >= ${kSpeedGoal}: ${ratio >= kSpeedGoal ? 'met' : 'NOT met'})`);
} else {
  console.log(`  native in-process not measured: ${benchBinary} is missing (configure with -DVORNE_BENCH=ON)`);
}
console.log(`  native process    ${median(nativeProcess).toFixed(1)}  (its start counted, for reference; ${env.menu})`);
console.log(`first presented frame, from navigation (median of 3 first visits):`);
const firstFrame = median(firstFrames);
console.log(`  loopback         ${firstFrame.toFixed(0)} ms  (goal <= ${kFirstFrameGoalMs} ms: ${firstFrame <= kFirstFrameGoalMs ? 'met' : 'NOT met'})`);
console.log(`  40 ms, 20 Mbit/s ${median(firstFramesNetwork).toFixed(0)} ms`);
for (const name of ['vorne-menu.wasm', 'vorne-menu.js', 'page.js', 'index.html'])
  console.log(`  ${name.padEnd(16)} ${kib(size(name)).padStart(9)}  gzip ${kib(gzipped(name)).padStart(8)}`);
