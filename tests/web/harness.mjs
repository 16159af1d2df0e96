// What the browser tests and the browser benchmark share: a local server for
// the page, Debian's chromium driven through playwright-core, runs of the
// native headless host on a copy of the same data set, and PNG reading.
//
// playwright-core drives the browser over the DevTools protocol (here through
// a pipe, no port is opened): it is one npm package with no dependencies, it
// runs on the Node.js this machine has (the current puppeteer-core asks for a
// newer one), and it drives an installed Chromium without fetching its own.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

export const kSkip = 77;

export const env = {
  page: process.env.VORNE_WEB_PAGE,          // the built page's folder
  data: process.env.VORNE_WEB_DATA,          // the data set packed into it
  menu: process.env.VORNE_MENU,              // the native vorne-menu
  chromium: process.env.VORNE_CHROMIUM || '/usr/bin/chromium',
  modules: process.env.VORNE_WEB_MODULES,    // tests/web/node_modules
};

// Thrown to say the case cannot run here; the runner closes the browser and
// exits with kSkip.
export class Skip extends Error {}
export function skip(reason) {
  throw new Skip(reason);
}

function commandExists(name) {
  return spawnSync('sh', ['-c', `command -v ${name}`]).status === 0;
}

// The page must be there unless the build could not make it.
export function requirePage() {
  if (!fs.existsSync(path.join(env.page, 'vorne-menu.wasm'))) {
    if (!commandExists('emcc')) throw new Skip('emcc is not installed, so the browser page was not built (scripts/install-deps brings it)');
    throw new Error(`the browser page is missing from ${env.page} although emcc is installed`);
  }
}

export async function loadDriver() {
  const entry = path.join(env.modules, 'playwright-core', 'index.mjs');
  if (!fs.existsSync(entry)) throw new Error(`playwright-core is not installed in ${env.modules}: run scripts/install-deps`);
  return import(entry);
}

const scratchDirs = [];
process.on('exit', () => {
  for (const dir of scratchDirs) fs.rmSync(dir, { recursive: true, force: true });
});

// A fresh directory, removed when the process ends.
export function scratchDir() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorne-web-'));
  scratchDirs.push(dir);
  return dir;
}

// ---- the server: the page's folder on a loopback port of its own ----
// The types scripts/serve-page gives too.
const kTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// `dir` is the page's folder (default: the built page). stop() closes the
// server and its open connections, for a page that must go on without it.
export async function servePage(dir = env.page) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname.replace(/^\/$/, '/index.html');
    // Only the page's own files, by their plain names.
    if (!/^\/[\w.-]+$/.test(name)) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(path.join(dir, name), (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': kTypes[path.extname(name)] || 'application/octet-stream' });
      response.end(bytes);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const stop = () => {
    server.close();
    server.closeAllConnections();
  };
  return { server, stop, url: `http://127.0.0.1:${server.address().port}/` };
}

// ---- the browser ----
// `contextOptions` are playwright's (a phone's viewport, hasTouch).
export async function openBrowser(contextOptions = {}) {
  const { chromium } = await loadDriver();
  const browser = await chromium.launch({
    executablePath: env.chromium,
    headless: true,
    args: ['--headless=new', '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
  });
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, ...contextOptions });
  const page = await context.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error}`));
  page.on('console', (message) => {
    if (message.type() === 'error') console.log(`page: ${message.text()}`);
  });
  return { browser, context, page };
}

// Waits for the run to end (the page has kept its files by then) and
// returns what the page reported; fails at once when the page stopped.
export async function runResult(page, timeoutMs = 30000) {
  await page.waitForFunction(
    () => document.documentElement.dataset.exitCode !== undefined || document.documentElement.dataset.stopped,
    null,
    { timeout: timeoutMs },
  );
  if (await page.evaluate(() => document.documentElement.dataset.stopped))
    throw new Error(`the page stopped: ${await page.textContent('#result-report')}`);
  return page.evaluate(() => window.vorneResult);
}

// The canvas's pixels as RGB bytes, with its size.
export async function canvasRgb(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = [];
    for (let i = 0; i < pixels.length; i += 4) rgb.push(pixels[i], pixels[i + 1], pixels[i + 2]);
    return { width: canvas.width, height: canvas.height, data: rgb };
  });
  return { width, height, rgb: Buffer.from(data) };
}

// The virtual time the page's run has reached, in seconds (the page's run is
// paced, so this follows the wall clock).
export async function waitVirtualSeconds(page, seconds) {
  await page.waitForFunction((s) => Number(document.documentElement.dataset.virtualSeconds || 0) >= s, seconds, {
    timeout: 60000,
    polling: 20,
  });
}

// Lets `seconds` of the page's virtual time pass from now.
export async function waitVirtualFor(page, seconds) {
  const now = await page.evaluate(() => Number(document.documentElement.dataset.virtualSeconds || 0));
  await waitVirtualSeconds(page, now + seconds);
}

// ---- the native headless host on a fresh copy of the same data ----
// `script` is the input script's text, or a function of the run's directory
// that gives it (for screenshots written there).
// `prepare(dir)`, when given, changes the data copy first.
export function runNative(script, extraArgs = [], prepare = null) {
  const dir = scratchDir();
  fs.cpSync(env.data, dir, { recursive: true });
  if (prepare) prepare(dir);
  const input = path.join(dir, 'script.txt');
  fs.writeFileSync(input, typeof script === 'function' ? script(dir) : script);
  const result = spawnSync(env.menu, ['--headless', '--dir', dir, '--input', input, ...extraArgs], {
    encoding: 'utf8',
    timeout: 60000,
  });
  if (result.error) throw result.error;
  return { code: result.status, stdout: result.stdout, stderr: result.stderr, dir };
}

// ---- PNG: the headless host writes 8-bit RGB, not interlaced ----
export function readPng(file) {
  const bytes = fs.readFileSync(file);
  let offset = 8;
  let width = 0;
  let height = 0;
  const chunks = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(`${file}: not an 8-bit RGB PNG`);
    } else if (type === 'IDAT') {
      chunks.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  return { width, height, rgb };
}
