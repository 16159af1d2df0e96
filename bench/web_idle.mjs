// The browser build against the native headless host: virtual seconds of
// the idle menu run per wall second with pacing off, the page's time to its
// first presented frame, and the size of what the page loads.
//
//   node bench/web_idle.mjs BUILD_DIR [SECONDS] [NATIVE_VORNE_MENU]
//
// BUILD_DIR is a tree whose `web` target built BUILD_DIR/page (make web's
// build/web, or make test's build/test); the native host defaults to
// BUILD_DIR/vorne-menu. Figures are the median of three runs.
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
process.env.VORNE_WEB_DATA = path.join(build, 'web-data');
process.env.VORNE_MENU = path.resolve(menuArg || path.join(build, 'vorne-menu'));
process.env.VORNE_WEB_MODULES ||= path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'tests', 'web', 'node_modules');
const seconds = Number(secondsArg || 300);

const { openBrowser, requirePage, servePage, runResult, scratchDir, env } = await import('../tests/web/harness.mjs');
requirePage();

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

const native = [];
for (let i = 0; i < 3; ++i) {
  const dir = scratchDir();
  fs.cpSync(env.data, dir, { recursive: true });
  const start = process.hrtime.bigint();
  const run = spawnSync(env.menu, ['--headless', '--dir', dir, '--max-seconds', String(seconds), '--', '-RUN']);
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  if (run.status !== 124) throw new Error(`the native run ended with ${run.status}, not at its bound`);
  native.push(seconds / wall);
}

const { server, url } = await servePage();
const browserRates = [];
const firstFrames = [];
for (let i = 0; i < 3; ++i) {
  const { browser, page } = await openBrowser();
  await page.goto(`${url}?paced=0&max-seconds=${seconds}`);
  const result = await runResult(page, 600000);
  browserRates.push(result.virtualSeconds / (result.wallMs / 1000));
  await browser.close();
  // Paced, as a player opens it.
  const fresh = await openBrowser();
  await fresh.page.goto(url);
  await fresh.page.waitForFunction(() => document.documentElement.dataset.firstFrameMs !== undefined);
  firstFrames.push(Number(await fresh.page.evaluate(() => document.documentElement.dataset.firstFrameMs)));
  await fresh.browser.close();
}
server.close();

const size = (name) => fs.statSync(path.join(env.page, name)).size;
const gzipped = (name) => zlib.gzipSync(fs.readFileSync(path.join(env.page, name)), { level: 9 }).length;
const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
console.log(`idle menu, ${seconds} virtual s, pacing off (median of 3):`);
console.log(`  native headless  ${median(native).toFixed(1)} virtual s per wall s  (${env.menu})`);
console.log(`  browser          ${median(browserRates).toFixed(1)} virtual s per wall s`);
console.log(`  browser / native ${(median(browserRates) / median(native)).toFixed(2)}`);
console.log(`first presented frame: ${median(firstFrames).toFixed(0)} ms from navigation (median of 3)`);
for (const name of ['vorne-menu.wasm', 'vorne-menu.js', 'page.js', 'index.html'])
  console.log(`  ${name.padEnd(16)} ${kib(size(name)).padStart(9)}  gzip ${kib(gzipped(name)).padStart(8)}`);
