// The browser build against the native headless host: virtual seconds of
// the idle menu run per wall second with pacing off, the page's time to its
// first presented frame, and the size of what the page loads.
//
//   node bench/web_idle.mjs BUILD_DIR [SECONDS] [NATIVE_VORNE_MENU]
//
// BUILD_DIR is a tree whose `web` target built BUILD_DIR/page (make web's
// build/web, or make test's build/test); the native host defaults to
// BUILD_DIR/vorne-menu. SECONDS bounds each run (default 3000); the menu's
// idle time-out may end it before.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [buildArg, secondsArg, menuArg] = process.argv.slice(2);
if (!buildArg) {
  console.error('usage: node bench/web_idle.mjs BUILD_DIR [SECONDS] [NATIVE_VORNE_MENU]');
  process.exit(2);
}
const build = path.resolve(buildArg);
process.env.VORNE_WEB_PAGE = path.join(build, 'page');
process.env.VORNE_WEB_DATA ||= path.join(build, 'demo-data');
process.env.VORNE_MENU = path.resolve(menuArg || path.join(build, 'vorne-menu'));
process.env.VORNE_WEB_MODULES ||= path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'tests', 'web', 'node_modules');
const seconds = Number(secondsArg || 3000);

const { openBrowser, requirePage, servePage, runResult, scratchDir, env } = await import('../tests/web/harness.mjs');
requirePage();

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kRuns = 5;

// The browser first: it reports the run's virtual length, which is the same
// in both hosts (the same program on the same data), whether the run ends
// at the bound or by the menu's idle time-out. The page runs the menu again
// in the same tab, so the later runs are timed with the code compiled at
// its best; the first is left out.
const { server, url } = await servePage();
const browserRates = [];
let virtualSeconds = 0;
{
  const { browser, page } = await openBrowser();
  await page.goto(`${url}?paced=0&max-seconds=${seconds}`);
  for (let run = 0; run < kRuns; ++run) {
    const result = await runResult(page, 600000);
    if (result.code !== 124 && result.code !== 100) throw new Error(`the page's run ended with ${result.code}`);
    virtualSeconds = result.virtualSeconds;
    if (run > 0) browserRates.push(result.virtualSeconds / (result.wallMs / 1000));
    if (run + 1 < kRuns) await page.keyboard.press('Enter');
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

const native = [];
for (let run = 0; run < kRuns; ++run) {
  const dir = scratchDir();
  fs.cpSync(env.data, dir, { recursive: true });
  const start = process.hrtime.bigint();
  const result = spawnSync(env.menu, ['--headless', '--dir', dir, '--max-seconds', String(seconds), '--', '-RUN']);
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  if (result.status !== 124 && result.status !== 100) throw new Error(`the native run ended with ${result.status}`);
  if (run > 0) native.push(virtualSeconds / wall);
}

const size = (name) => fs.statSync(path.join(env.page, name)).size;
const gzipped = (name) => zlib.gzipSync(fs.readFileSync(path.join(env.page, name)), { level: 9 }).length;
const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
console.log(`idle menu, ${virtualSeconds} virtual s a run, pacing off (median of runs 2..${kRuns}):`);
console.log(`  native headless  ${median(native).toFixed(1)} virtual s per wall s  (${env.menu})`);
console.log(`  browser          ${median(browserRates).toFixed(1)} virtual s per wall s`);
console.log(`  browser / native ${(median(browserRates) / median(native)).toFixed(2)}`);
console.log(`first presented frame, from navigation (median of 3 first visits):`);
console.log(`  loopback         ${median(firstFrames).toFixed(0)} ms`);
console.log(`  40 ms, 20 Mbit/s ${median(firstFramesNetwork).toFixed(0)} ms`);
for (const name of ['vorne-menu.wasm', 'vorne-menu.js', 'page.js', 'index.html'])
  console.log(`  ${name.padEnd(16)} ${kib(size(name)).padStart(9)}  gzip ${kib(gzipped(name)).padStart(8)}`);
