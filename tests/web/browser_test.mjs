// The page in a headless Chromium, against the native headless host.
//
//   node browser_test.mjs CASE
//
// Exit code 0 when the case passes, 1 when it fails, 77 when it cannot run
// here (with the reason on standard output). The paths come from the
// environment that tests/web/CMakeLists.txt gives (see harness.mjs).
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {
  canvasRgb,
  env,
  openBrowser,
  readPng,
  requirePage,
  runNative,
  runResult,
  scratchDir,
  servePage,
  Skip,
  kSkip,
  waitVirtualFor,
  waitVirtualSeconds,
} from './harness.mjs';

// The page is paced by the wall clock: keys are held long enough for the
// 54 Hz timer to see them, as a person's are.
async function tap(page, key, holdMs = 80) {
  await page.keyboard.down(key);
  await page.waitForTimeout(holdMs);
  await page.keyboard.up(key);
  await page.waitForTimeout(150);
}

function endCheckLines(report) {
  return report.split('\n').filter((line) => line.startsWith('end-check:'));
}

function screenLines(report) {
  return report
    .split('\n')
    .filter((line) => line.startsWith('screen: '))
    .map((line) => line.slice('screen: '.length));
}

// One row of the canvas from x0 to x1, as colour strings.
function row(frame, y, x0, x1) {
  const colours = [];
  for (let x = x0; x <= x1; ++x) {
    const i = (y * frame.width + x) * 3;
    colours.push(`${frame.rgb[i]},${frame.rgb[i + 1]},${frame.rgb[i + 2]}`);
  }
  return colours;
}

// The top edge of the menu's highlight bar for item i.
const barTop = (frame, item) => row(frame, 15 * item + 41, 115, 235);
const uniform = (colours) => colours.every((c) => c === colours[0]);

// The player's files in the page's DOS directory, by DOS name.
async function playerFiles(page) {
  return page.evaluate(() => {
    const files = {};
    for (const name of Module.FS.readdir('/dos'))
      if (/^(VORNE\.CFG|VORNE\.TOP|SLOT\.[1-5])$/i.test(name)) files[name.toUpperCase()] = Array.from(Module.FS.readFile('/dos/' + name));
    return files;
  });
}

// Imports the files through the page's file field; returns what the page
// said, once it said it with `outcome`.
async function importFiles(page, files, outcome) {
  await page.evaluate(() => delete document.documentElement.dataset.savesOutcome);
  await page.setInputFiles('#import', files);
  await page.waitForFunction(() => document.documentElement.dataset.savesOutcome !== undefined, null, { timeout: 10000 });
  const said = await page.evaluate(() => [document.documentElement.dataset.savesOutcome, document.getElementById('saves-status').textContent]);
  assert.equal(said[0], outcome, said[1]);
  return said[1];
}

// Python 3 with the script and its arguments; returns its standard output.
function python(script, ...args) {
  const run = spawnSync('python3', ['-c', script, ...args], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`python3 failed: ${run.stderr}`);
  return run.stdout;
}

// The page served by scripts/serve-page on a free port.
async function serveWithScript() {
  const script = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'scripts', 'serve-page');
  const child = spawn(script, [env.page, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(text);
      if (found) resolve(found[0]);
    });
    child.on('exit', (code) => reject(new Error(`serve-page ended with ${code}: ${text}`)));
  });
  return { url, stop: () => child.kill() };
}

const cases = {
  // The frame the page shows at a moment of the start-up is the headless
  // host's screenshot of that moment, pixel for pixel.
  async first_frame(page, url) {
    const moment = 3.0005;
    const dir = runNative((dir) => `wait ${moment}\nshot ${path.join(dir, 'shot.png')}\n`, ['--max-seconds', '3.1', '--', '-RUN']).dir;
    const expected = readPng(path.join(dir, 'shot.png'));
    assert.ok(new Set(barTop(expected, 0).concat(row(expected, 100, 0, 319))).size > 1 ||
              new Set(row(expected, 199, 0, 319)).size > 1, 'the screenshot shows nothing to compare');

    await page.goto(`${url}?freeze=${moment}&max-seconds=3.1`);
    const result = await runResult(page);
    assert.equal(result.code, 124);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.frozenAt), String(moment));
    const shown = await canvasRgb(page);
    assert.equal(`${shown.width}x${shown.height}`, `${expected.width}x${expected.height}`);
    let differing = 0;
    let first = -1;
    for (let i = 0; i < expected.rgb.length; ++i) {
      if (shown.rgb[i] !== expected.rgb[i]) {
        if (first < 0) first = i;
        ++differing;
      }
    }
    assert.equal(differing, 0, `${differing} bytes differ, the first at pixel ${Math.floor(first / 3)}`);
  },

  // The address's args= is the program's command line and never the host's:
  // a host option there is one more word for the program, which looks only
  // for -RUN (in any case) and ends at once without it.
  async command_line(page, url) {
    await page.goto(`${url}?max-seconds=2&args=${encodeURIComponent('--max-seconds 0.5 -run')}`);
    const ran = await runResult(page);
    assert.equal(ran.code, 124);
    assert.equal(ran.virtualSeconds, 2);
    assert.match(ran.report, /bound of 2 virtual seconds/);

    const native = runNative('', ['--']);
    await page.goto(`${url}?args=`);
    const refused = await runResult(page);
    assert.equal(refused.code, native.code);
    assert.equal(refused.code, 255);
    assert.deepEqual(endCheckLines(refused.report), []);
  },

  // A setting of the address that is not a number of its kind ends the run
  // at once with 64 and names the setting (it was ignored: a bound of
  // max-seconds=abc left the run unbounded, freeze= froze the first frame).
  // A command line longer than DOS passes on is run cut, with a warning.
  async address(page, url) {
    const refused = [
      ['max-seconds=abc', /max-seconds=abc/],
      ['max-seconds=-3', /max-seconds=-3/],
      ['max-seconds=0', /max-seconds=0/],
      ['max-seconds=1e300', /max-seconds=1e300/],
      ['max-seconds=2&freeze=', /freeze=, /],
      ['max-seconds=2&freeze=1e300', /freeze=1e300/],
      ['max-seconds=2&paced=yes', /paced=yes/],
      ['max-seconds=%205', /max-seconds= 5, /],
      ['max-seconds=2&freeze=.', /freeze=\., /],
    ];
    for (const [query, named] of refused) {
      await page.goto(`${url}?${query}`);
      const result = await runResult(page, 10000);
      assert.equal(result.code, 64, query);
      assert.match(result.report, named, `${query}: ${result.report}`);
      assert.equal(result.virtualSeconds, 0, `${query}: the program did not run`);
      assert.match(await page.textContent('#result-meaning'), /could not start/);
    }

    // Seconds in the native grammar: .5 and 1. too, which the page refused.
    for (const query of ['max-seconds=1.5&freeze=0.25', 'max-seconds=1.5&paced=0', 'max-seconds=1.&freeze=.25']) {
      await page.goto(`${url}?${query}`);
      const result = await runResult(page);
      assert.equal(result.code, 124, query);
    }

    const long = 'A'.repeat(130);
    await page.goto(`${url}?max-seconds=2&args=${long}%20-RUN`);
    const cut = await runResult(page);
    const native = runNative('', ['--max-seconds', '2', '--', long, '-RUN']);
    assert.equal(cut.code, native.code);
    assert.equal(cut.code, 255, '-RUN is cut off');
    const warning = native.stderr.split('\n').filter((line) => /more than the 126 DOS passes on/.test(line));
    assert.equal(warning.length, 1, native.stderr);
    assert.ok(cut.report.split('\n').includes(warning[0]), `the page's report lacks "${warning[0]}": ${cut.report}`);
  },

  // Alt+Q reaches the program through the page; the emergency stop's text
  // screen is shown and reported, the machine is left as it must be, and
  // the page can run the menu again. The keys the program needs are kept
  // from the browser, the ones that are the browser's are not.
  async emergency_exit(page, url) {
    const native = runNative('wait 2\npress LAlt\npress Q\nwait 0.1\nrelease Q\nrelease LAlt\nwait 1\n', ['--', '-RUN']);
    assert.equal(native.code, 255);

    await page.goto(`${url}?max-seconds=60`);
    await waitVirtualSeconds(page, 2);
    assert.equal(await page.isVisible('#hint'), true, 'the sound hint shows until a key or a click');
    const prevented = await page.evaluate(() =>
      ['ArrowDown', 'ArrowUp', 'Space', 'Escape', 'Tab', 'F5'].map((code) => {
        const event = new KeyboardEvent('keydown', { code, cancelable: true, repeat: true });
        window.dispatchEvent(event);
        return `${code}:${event.defaultPrevented}`;
      }),
    );
    assert.deepEqual(prevented, ['ArrowDown:true', 'ArrowUp:true', 'Space:true', 'Escape:true', 'Tab:true', 'F5:false']);

    await page.keyboard.down('Alt');
    await page.keyboard.down('q');
    await page.waitForTimeout(100);
    await page.keyboard.up('q');
    await page.keyboard.up('Alt');
    const result = await runResult(page);
    assert.equal(result.code, 255);
    assert.deepEqual(endCheckLines(result.report), []);
    assert.deepEqual(screenLines(result.report), native.stdout.split('\n').filter((l) => l));
    assert.equal(await page.isVisible('#hint'), false);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.audio), 'started');
    assert.match(await page.textContent('#result'), /exit code 255/);
    const shown = await canvasRgb(page);
    assert.equal(`${shown.width}x${shown.height}`, '720x400', 'the text screen is shown');

    await page.keyboard.press('Enter');  // the panel's button, from the keyboard
    await page.waitForFunction(() => document.documentElement.dataset.exitCode === undefined);
    await page.waitForFunction(() => document.getElementById('screen').width === 320, null, { timeout: 20000 });
    await page.waitForTimeout(1500);
    await page.keyboard.down('Alt');
    await page.keyboard.down('q');
    await page.waitForTimeout(100);
    await page.keyboard.up('q');
    await page.keyboard.up('Alt');
    assert.equal((await runResult(page)).code, 255, 'the second run ends by Alt+Q too');
  },

  // The Fullscreen button fills the screen with the page, not the canvas
  // alone: the panel that says how the run ended shows over the screen and
  // its button takes a click (with the canvas alone in the full screen the
  // run ended out of sight).
  async fullscreen(page, url) {
    await page.goto(`${url}?max-seconds=3`);
    await waitVirtualSeconds(page, 1);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    assert.equal((await runResult(page)).code, 124);
    const seen = await page.evaluate(() => {
      const box = document.getElementById('again').getBoundingClientRect();
      const top = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
      return top ? top.id || top.tagName : 'nothing';
    });
    assert.equal(seen, 'again', 'the panel is on view in the full screen');
    await page.click('#again');
    await page.waitForFunction(() => document.getElementById('result').hidden);
    assert.equal((await runResult(page)).code, 124, 'the second run from the full screen');
    assert.notEqual(await page.evaluate(() => document.fullscreenElement), null);
  },

  // The page marks a run's end once its files are kept. Asked to run again
  // before that, it marks nothing for the old run: the mark would say that
  // the new run had ended (and a wait for it would take the old result).
  async again_before_kept(page, url) {
    await page.goto(`${url}?max-seconds=1.5`);
    await waitVirtualSeconds(page, 0.5);
    await page.evaluate(() => {
      const syncfs = Module.FS.syncfs;
      Module.FS.syncfs = function (populate, done) {
        return syncfs.call(this, populate, (error) => setTimeout(() => done(error), 500));
      };
      window.firstRun = new Promise((resolve) => {
        const ended = Module.vorne.runEnded;
        Module.vorne.runEnded = function (...args) {
          ended.apply(this, args);
          Module.vorne.runEnded = ended;
          resolve();
        };
      });
    });
    await page.evaluate(() => window.firstRun);
    await page.click('#again');
    await page.waitForTimeout(1000);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), undefined);
    const second = await runResult(page);
    assert.equal(second.code, 124);
    assert.equal(await page.isVisible('#result'), true, 'the mark comes with the second run\'s panel');
  },

  // When the program cannot be loaded, or its runtime stops in a run, the
  // panel says that the page stopped (the page stayed black and silent),
  // with no button for a run that cannot come.
  async page_stopped(page, url) {
    await page.route('**/vorne-menu.wasm', (route) => route.fulfill({ status: 404, body: '' }));
    await page.goto(url);
    await page.waitForSelector('#result', { state: 'visible', timeout: 10000 });
    assert.match(await page.textContent('#result h1'), /page stopped/);
    assert.match(await page.textContent('#result-report'), /wasm/);
    assert.equal(await page.isVisible('#again'), false);
    await page.unroute('**/vorne-menu.wasm');

    await page.goto(`${url}?max-seconds=30`);
    await waitVirtualSeconds(page, 1);
    assert.equal(await page.isVisible('#result'), false);
    await page.evaluate(() => {
      Module.vorne.nextKey = () => {
        throw new Error('the page side broke');
      };
    });
    await page.waitForSelector('#result', { state: 'visible', timeout: 10000 });
    assert.match(await page.textContent('#result-report'), /the page side broke/);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
    assert.equal(await page.isVisible('#result'), true, 'Enter asks for no run that cannot come');
  },

  // The sound card's stream reaches Web Audio at the DSP's exact rate, its
  // bytes as the headless host writes them to a WAV file, once a click has
  // started the sound.
  async sound(page, url) {
    const wavFile = path.join(scratchDir(), 'out.wav');
    assert.equal(runNative('', ['--max-seconds', '6', '--wav', wavFile, '--', '-RUN']).code, 124);
    const wav = fs.readFileSync(wavFile);
    const wavRate = wav.readUInt32LE(24);
    const stream = wav.subarray(44);

    await page.addInitScript(() => {
      window.heardBlocks = [];
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (...args) {
        const data = this.buffer.getChannelData(0);
        window.heardBlocks.push({ rate: this.buffer.sampleRate, bytes: Array.from(data, (f) => Math.round(f * 128 + 128)) });
        return start.apply(this, args);
      };
    });
    await page.goto(`${url}?max-seconds=6`);
    await waitVirtualSeconds(page, 1);
    assert.equal(await page.evaluate(() => window.heardBlocks.length), 0, 'no sound before a key or a click');
    await page.click('#screen');
    await waitVirtualSeconds(page, 3);
    const blocks = await page.evaluate(() => window.heardBlocks);
    assert.ok(blocks.length > 10, `only ${blocks.length} blocks of sound`);
    let from = 0;
    for (const [n, block] of blocks.entries()) {
      // The DSP's rate is 1 MHz over a whole number; the WAV file rounds it down.
      assert.equal(Math.floor(block.rate), wavRate);
      assert.ok(Math.abs(1e6 / Math.round(1e6 / block.rate) - block.rate) < 0.01, `block ${n} at ${block.rate} Hz`);
      const at = stream.indexOf(Buffer.from(block.bytes), from);
      assert.ok(at >= 0, `block ${n} (${block.bytes.length} samples) is not in the headless stream after byte ${from}`);
      from = at + block.bytes.length;
    }
    assert.ok(new Set(blocks.flatMap((b) => b.bytes)).size > 2, 'the stream is silent');
  },

  // The files the player's runs write are kept across a reload; the data
  // set's own files come from the page each time, so a damaged copy does
  // not outlive the page it was damaged in (the next run in the same page
  // meets it: a fatal stop, shown on its text screen).
  async kept_files(page, url) {
    const damaged = runNative('', ['--max-seconds', '10', '--', '-RUN'], (dir) =>
      fs.writeFileSync(path.join(dir, 'VORNE.-0'), Buffer.from([1, 2, 3])),
    );
    assert.equal(damaged.code, 255);
    const fatalScreen = damaged.stdout.split('\n').filter((l) => l);
    assert.ok(fatalScreen.length > 0, 'the fatal stop shows a text screen');

    await page.goto(`${url}?max-seconds=60`);
    await waitVirtualSeconds(page, 1);
    const changed = await page.evaluate(() => {
      const FS = Module.FS;
      const config = FS.readFile('/dos/VORNE.CFG');
      config[52] ^= 0x5a;  // a byte the program leaves alone
      FS.writeFile('/dos/VORNE.CFG', config);
      FS.writeFile('/dos/VORNE.-0', new Uint8Array([1, 2, 3]));
      return Array.from(config);
    });
    await page.keyboard.down('Alt');
    await page.keyboard.down('q');
    await page.waitForTimeout(100);
    await page.keyboard.up('q');
    await page.keyboard.up('Alt');
    assert.equal((await runResult(page)).code, 255);

    const runs = await page.evaluate(() => Number(document.documentElement.dataset.runs || 0));
    await page.click('#again');
    await page.waitForFunction((before) => Number(document.documentElement.dataset.runs || 0) > before, runs);
    const fatal = await runResult(page);
    assert.equal(fatal.code, 255);
    assert.deepEqual(screenLines(fatal.report), fatalScreen);
    assert.deepEqual(endCheckLines(fatal.report), []);
    const shown = await canvasRgb(page);
    assert.equal(`${shown.width}x${shown.height}`, '720x400', 'the text screen is shown');

    await page.reload();
    await waitVirtualSeconds(page, 2);
    const after = await page.evaluate(() => ({
      config: Array.from(Module.FS.readFile('/dos/VORNE.CFG')),
      bankSize: Module.FS.stat('/dos/VORNE.-0').size,
    }));
    assert.deepEqual(after.config, changed);
    assert.equal(after.bankSize, fs.statSync(path.join(env.data, 'VORNE.-0')).size);
    // The bank is whole again, so the menu is up and no fatal stop came.
    assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), undefined);
  },

  // Keys move the highlight bar, and Enter on item 0 ends the program with
  // exit code 0, the machine left as it must be.
  async menu_keys(page, url) {
    const native = runNative('wait 3\ntap Down\nwait 0.5\ntap Up\nwait 0.5\ntap Enter\nwait 2\n', ['--max-seconds', '10', '--', '-RUN']);
    assert.equal(native.code, 0, 'the headless run of the same keys');

    await page.goto(`${url}?max-seconds=60`);
    await waitVirtualSeconds(page, 3);
    const before = await canvasRgb(page);
    // A press and release in one go, quicker than the timer's copy of the
    // keys: the host keeps the key down long enough to be seen.
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(350);
    const moved = await canvasRgb(page);
    assert.ok(uniform(barTop(moved, 1)), 'the bar is drawn on item 1');
    assert.notDeepEqual(barTop(moved, 1), barTop(before, 1), 'item 1 was not lit before');
    assert.ok(uniform(barTop(moved, 0)), 'the bar of item 0 is erased');
    assert.notDeepEqual(barTop(moved, 0), barTop(moved, 1));

    await tap(page, 'ArrowUp');
    await page.waitForTimeout(200);
    await tap(page, 'Enter');
    const result = await runResult(page);
    assert.equal(result.code, 0);
    assert.deepEqual(endCheckLines(result.report), []);
    assert.match(await page.textContent('#result'), /exit code 0/);
  },

  // A session on the page, downloaded as a recording, replays headless to
  // the same exit code, end screen and sound, and says that it matched.
  async recording(page, url) {
    await page.goto(`${url}?max-seconds=60`);
    await waitVirtualSeconds(page, 3);
    await tap(page, 'ArrowDown');
    await tap(page, 'Escape');
    await page.waitForTimeout(200);
    await tap(page, 'Enter');
    const result = await runResult(page);
    assert.equal(result.code, 6);
    const shown = await canvasRgb(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#recording')]);
    assert.equal(download.suggestedFilename(), 'vorne-menu-recording.txt');
    const file = path.join(scratchDir(), 'recording.txt');
    await download.saveAs(file);
    const recording = fs.readFileSync(file, 'utf8');
    assert.match(recording, /^# vorne-menu recording\n/);
    assert.match(recording, /\npress DOWN\n(.*\n)*press ESC\n(.*\n)*press ENTER\n/);
    assert.match(recording, /\n# exit code: 6\n/);

    const out = scratchDir();
    const replay = runNative(recording, ['--screenshot', path.join(out, 'end.png'), '--', '-RUN']);
    assert.equal(replay.code, 6, replay.stderr);
    assert.match(replay.stderr, /the replay matched its recording: exit code 6, the sound and the end screen/);
    assert.doesNotMatch(replay.stderr, /warning/);
    const end = readPng(path.join(out, 'end.png'));
    assert.equal(`${shown.width}x${shown.height}`, `${end.width}x${end.height}`);
    assert.ok(shown.rgb.equals(end.rgb), 'the page\'s last frame is the headless end screen');
  },

  // The first gamepad is the game port's stick and its two buttons: up from
  // item 0 highlights item 6, and the first button selects it.
  async gamepad(page, url) {
    const script = 'wait 3\njoy 0 -1\nwait 0.3\njoy 0 0\nwait 0.5\nbutton 1 down\nwait 0.3\nbutton 1 up\nwait 2\n';
    const native = runNative(script, ['--joystick', '--max-seconds', '10', '--', '-RUN']);
    assert.equal(native.code, 6, 'the headless run of the same moves');

    await page.addInitScript(() => {
      window.pad = { connected: true, axes: [0, 0], buttons: [{ pressed: false }, { pressed: false }] };
      navigator.getGamepads = () => [null, window.pad];
    });
    await page.goto(`${url}?max-seconds=60`);
    await waitVirtualSeconds(page, 3);
    const hold = async (change, ms) => {
      await page.evaluate(change);
      await page.waitForTimeout(ms);
    };
    await hold(() => (window.pad.axes = [0, -1]), 300);
    await hold(() => (window.pad.axes = [0, 0]), 500);
    await hold(() => (window.pad.buttons[0].pressed = true), 300);
    await hold(() => (window.pad.buttons[0].pressed = false), 0);
    const result = await runResult(page);
    assert.equal(result.code, 6);
    assert.deepEqual(endCheckLines(result.report), []);
  },

  // A saved game chosen is written to the settings file, which the browser
  // keeps: after a reload the page's DOS directory holds it still. The keys
  // open the saved games and take the cursor from slot 1 down to slot 4,
  // one of the demo data's saved games.
  async saved_game(page, url) {
    const down = 'tap Down\nwait 0.3\n';
    const keys = `wait 3\n${down}tap Enter\nwait 2\n${down.repeat(3)}tap Enter\nwait 3\n`;
    const native = runNative(keys, ['--max-seconds', '15', '--', '-RUN']);
    assert.equal(native.code, 1, 'the headless run of the same keys');
    const written = Array.from(fs.readFileSync(path.join(native.dir, 'VORNE.CFG')));
    assert.notDeepEqual(written, Array.from(fs.readFileSync(path.join(env.data, 'VORNE.CFG'))));

    await page.goto(`${url}?max-seconds=60`);
    await waitVirtualSeconds(page, 3);
    await tap(page, 'ArrowDown');
    await waitVirtualFor(page, 0.3);
    await tap(page, 'Enter');
    await waitVirtualFor(page, 2);  // the saved-games screen is open
    for (let slot = 2; slot <= 4; ++slot) {
      await tap(page, 'ArrowDown');
      await waitVirtualFor(page, 0.3);
    }
    await tap(page, 'Enter');
    const result = await runResult(page);
    assert.equal(result.code, 1);
    assert.deepEqual(endCheckLines(result.report), []);

    await page.reload();
    await waitVirtualSeconds(page, 0.5);
    const kept = await page.evaluate(() => Array.from(Module.FS.readFile('/dos/VORNE.CFG')));
    assert.deepEqual(kept, written);
  },

  // The player's files leave the browser as one ZIP file, which an archiver
  // reads (here Python's zipfile), and come back into another browser's
  // empty storage whole, kept there across a reload. An archive an
  // archiver wrote with compressed entries imports too, and so does a slot
  // file brought from a DOS installation, under its DOS name in any case
  // (over the packed slot.1).
  async saves_round_trip(page, url) {
    await page.goto(`${url}?max-seconds=60`);
    await waitVirtualSeconds(page, 1);
    await page.evaluate(() => {
      const config = Module.FS.readFile('/dos/VORNE.CFG');
      config[52] ^= 0x5a;
      Module.FS.writeFile('/dos/VORNE.CFG', config);
    });
    const stored = await playerFiles(page);
    assert.deepEqual(Object.keys(stored).sort(), ['SLOT.1', 'SLOT.3', 'SLOT.4', 'VORNE.CFG', 'VORNE.TOP']);
    await page.click('#saves');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export')]);
    assert.equal(download.suggestedFilename(), 'vorne-saves.zip');
    const zipFile = path.join(scratchDir(), 'vorne-saves.zip');
    await download.saveAs(zipFile);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.savesOutcome), 'exported');
    const read = python(
      'import json, sys, zipfile\n' +
        'z = zipfile.ZipFile(sys.argv[1])\n' +
        'assert z.testzip() is None\n' +
        'print(json.dumps({i.filename: [i.compress_type, list(z.read(i))] for i in z.infolist()}))\n',
      zipFile,
    );
    const entries = JSON.parse(read);
    assert.deepEqual(Object.keys(entries).sort(), Object.keys(stored).sort());
    for (const [name, [method, bytes]] of Object.entries(entries)) {
      assert.equal(method, 0, `${name} is stored`);
      assert.deepEqual(bytes, stored[name], name);
    }

    // Another browser, its storage empty: the packed files until the import.
    const other = await openBrowser();
    try {
      await other.page.goto(`${url}?max-seconds=60`);
      await waitVirtualSeconds(other.page, 1);
      assert.notDeepEqual((await playerFiles(other.page))['VORNE.CFG'], stored['VORNE.CFG']);
      await importFiles(other.page, [zipFile], 'imported');
      assert.deepEqual(await playerFiles(other.page), stored);
      await other.page.reload();
      await waitVirtualSeconds(other.page, 0.5);
      assert.deepEqual(await playerFiles(other.page), stored, 'the imported files are kept');

      // A compressed archive with a folder in it, as an archiver writes it.
      const deflated = path.join(scratchDir(), 'from-elsewhere.zip');
      const top = Buffer.alloc(100, 7);
      fs.writeFileSync(path.join(path.dirname(deflated), 'top'), top);
      python(
        'import sys, zipfile\n' +
          'with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:\n' +
          '    z.writestr("saves/", "")\n' +
          '    z.write(sys.argv[2], "saves/vorne.top")\n',
        deflated,
        path.join(path.dirname(deflated), 'top'),
      );
      await importFiles(other.page, [deflated], 'imported');
      assert.deepEqual((await playerFiles(other.page))['VORNE.TOP'], Array.from(top));

      // A DOS installation's SLOT.1 (here the data's slot 3) over the page's
      // slot.1: one file under the DOS name, which the program reads.
      const dosSlot = path.join(scratchDir(), 'SLOT.1');
      fs.copyFileSync(path.join(env.data, 'slot.3'), dosSlot);
      await importFiles(other.page, [dosSlot], 'imported');
      const names = await other.page.evaluate(() => Module.FS.readdir('/dos').filter((n) => /^slot\.1$/i.test(n)));
      assert.deepEqual(names, ['SLOT.1']);
      assert.deepEqual((await playerFiles(other.page))['SLOT.1'], Array.from(fs.readFileSync(dosSlot)));
    } finally {
      await other.browser.close();
    }
  },

  // A damaged or unsuitable import is refused with its reason, and nothing
  // is written: not the good files beside the bad one, not after a reload.
  async saves_refused(page, url) {
    const dir = scratchDir();
    const file = (name, bytes) => {
      const at = path.join(dir, `${fs.readdirSync(dir).length}`);
      fs.mkdirSync(at);
      fs.writeFileSync(path.join(at, name), bytes);
      return path.join(at, name);
    };
    // Stored entries, so that a test can damage a known byte.
    const zip = (name, members) => {
      const out = path.join(dir, `${fs.readdirSync(dir).length}-${name}`);
      python(
        'import json, sys, zipfile\n' +
          'with zipfile.ZipFile(sys.argv[1], "w") as z:\n' +
          '    for name, data in json.loads(sys.argv[2]):\n' +
          '        z.writestr(name, bytes(data))\n',
        out,
        JSON.stringify(members.map(([n, b]) => [n, Array.from(b)])),
      );
      return out;
    };
    // A compressed entry that claims 100 bytes and unfolds to 8 MiB.
    const bomb = path.join(dir, 'bomb.zip');
    python(
      'import struct, sys, zipfile\n' +
        'with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:\n' +
        '    z.writestr("VORNE.TOP", bytes(8 << 20))\n' +
        'data = bytearray(open(sys.argv[1], "rb").read())\n' +
        'for signature, at in ((b"PK\\x03\\x04", 22), (b"PK\\x01\\x02", 24)):\n' +
        '    i = data.index(signature)\n' +
        '    data[i + at:i + at + 4] = struct.pack("<I", 100)\n' +
        'open(sys.argv[1], "wb").write(data)\n',
      bomb,
    );
    const slot = fs.readFileSync(path.join(env.data, 'slot.1'));
    const good = zip('good.zip', [['SLOT.2', slot], ['VORNE.TOP', Buffer.alloc(100, 1)]]);
    const goodBytes = fs.readFileSync(good);
    const flipped = Buffer.from(goodBytes);
    flipped[goodBytes.indexOf(slot) + 10] ^= 1;
    const cases = [
      [[file('flipped.zip', flipped)], /flipped\.zip .*SLOT\.2 is damaged \(its check sum does not match\)/],
      [[file('cut.zip', goodBytes.subarray(0, goodBytes.length - 30))], /cut\.zip .*end record is missing/],
      [[file('empty.zip', Buffer.alloc(0))], /end record is missing/],
      [[zip('short.zip', [['VORNE.CFG', Buffer.alloc(52)]])], /VORNE\.CFG in .*short\.zip has 52 bytes, but a VORNE\.CFG has 53/],
      [[zip('extra.zip', [['SLOT.2', slot], ['README.TXT', Buffer.from('hello')]])], /README\.TXT in .*extra\.zip is not one of the player's files/],
      [[zip('twice.zip', [['SLOT.2', slot], ['slot.2', slot]])], /holds SLOT\.2 twice/],
      [[zip('nothing.zip', [])], /holds none of the player's files/],
      [[bomb], /bomb\.zip .*VORNE\.TOP is damaged/],
      [[file('big.zip', Buffer.alloc(2 << 20))], /big\.zip is too large/],
      [[file('SLOT.6', slot)], /SLOT\.6 is not one of the player's files/],
      [[file('VORNE.TOP', Buffer.alloc(99))], /VORNE\.TOP has 99 bytes, but a VORNE\.TOP has 100/],
      [[file('SLOT.2', slot), file('VORNE.CFG', Buffer.alloc(54))], /VORNE\.CFG has 54 bytes/],
    ];

    await page.goto(`${url}?max-seconds=60`);
    await waitVirtualSeconds(page, 1);
    const before = await playerFiles(page);
    await page.click('#saves');
    for (const [files, reason] of cases) {
      const text = await importFiles(page, files, 'refused');
      assert.match(text, /^Nothing was imported: /, text);
      assert.match(text, reason, text);
      assert.deepEqual(await playerFiles(page), before, `${text}: the files stay as they were`);
    }
    await importFiles(page, [good], 'imported');  // the undamaged archive goes in
    const after = await playerFiles(page);
    assert.deepEqual(after['SLOT.2'], Array.from(slot));
    await importFiles(page, [file('flipped.zip', flipped)], 'refused');
    await page.reload();
    await waitVirtualSeconds(page, 0.5);
    assert.deepEqual(await playerFiles(page), after, 'the kept files are the last good import\'s');
  },

  // Opened once from the project's own server, the page runs again with
  // the network gone: the service worker kept the page, the program and its
  // data. The server gives every file its type (the manifest and the
  // .wasm included) and listens on the loopback address alone.
  async offline(page) {
    const server = await serveWithScript();
    try {
      for (const [name, type] of [
        ['', /^text\/html/],
        ['page.js', /^text\/javascript/],
        ['sw.js', /^text\/javascript/],
        ['vorne-menu.wasm', /^application\/wasm$/],
        ['vorne-menu.webmanifest', /^application\/manifest\+json$/],
        ['vorne-menu-256.png', /^image\/png$/],
      ]) {
        const answer = await fetch(server.url + name);
        assert.equal(answer.status, 200, name);
        assert.match(answer.headers.get('content-type'), type, name);
      }
      const manifest = await (await fetch(server.url + 'vorne-menu.webmanifest')).json();
      for (const icon of manifest.icons) assert.equal((await fetch(server.url + icon.src)).status, 200, icon.src);

      await page.goto(`${server.url}?max-seconds=1.5`);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      assert.equal((await runResult(page)).code, 124);
      const kept = await page.evaluate(async () => {
        const names = await caches.keys();
        const cache = await caches.open(names[0]);
        return { names, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
      });
      assert.equal(kept.names.length, 1);
      assert.match(kept.names[0], /^vorne-menu-[0-9a-f]{16}$/);
      assert.ok(kept.files.includes('/vorne-menu.wasm') && kept.files.includes('/'), kept.files.join(' '));
    } finally {
      server.stop();
    }
    await page.context().setOffline(true);
    await page.goto(`${server.url}?max-seconds=2`);
    const result = await runResult(page);
    assert.equal(result.code, 124);
    assert.equal(result.virtualSeconds, 2);
    assert.ok((await page.evaluate(() => document.documentElement.dataset.firstFrameMs)) !== undefined);
  },

  // A changed page comes with a new service worker: the next visit installs
  // it, it takes over and removes the older page's cache, and the visit
  // after that shows the new page.
  async offline_update(page) {
    const dir = scratchDir();
    fs.cpSync(env.page, dir, { recursive: true });
    const { url, stop } = await servePage(dir);
    const cacheNames = () => page.evaluate(() => caches.keys());
    try {
      await page.goto(`${url}?max-seconds=60`);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      const [first] = await cacheNames();
      assert.match(first, /^vorne-menu-[0-9a-f]{16}$/);

      const worker = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
      fs.writeFileSync(path.join(dir, 'sw.js'), worker.replace(first.slice('vorne-menu-'.length), '0123456789abcdef'));
      const index = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
      fs.writeFileSync(path.join(dir, 'index.html'), index.replace('<title>', '<meta name="page-version" content="new">\n<title>'));

      await page.reload();
      assert.equal(await page.$('meta[name="page-version"]'), null, 'the open page runs on as it was kept');
      const until = Date.now() + 20000;
      let names = await cacheNames();
      while (names.join() !== 'vorne-menu-0123456789abcdef' && Date.now() < until) {
        await page.waitForTimeout(100);
        names = await cacheNames();
      }
      assert.deepEqual(names, ['vorne-menu-0123456789abcdef'], 'the new cache replaced the old one');
      await page.reload();
      assert.equal(await page.getAttribute('meta[name="page-version"]', 'content'), 'new');
      await waitVirtualSeconds(page, 0.5);
    } finally {
      stop();
    }
  },

  // On a phone the arrows, Fire and Esc sit beside the 4:3 picture, in
  // portrait and in landscape, none over it and all on the screen; taps on
  // them drive the menu to a saved game as the keys do (the same keys as
  // the saved_game case), and the first touch starts the sound.
  async touch(page, url) {
    const down = 'tap Down\nwait 0.3\n';
    const keys = `wait 3\n${down}tap Enter\nwait 2\n${down.repeat(3)}tap Enter\nwait 3\n`;
    const native = runNative(keys, ['--max-seconds', '15', '--', '-RUN']);
    assert.equal(native.code, 1, 'the headless run of the same keys');
    const written = Array.from(fs.readFileSync(path.join(native.dir, 'VORNE.CFG')));

    const phone = await openBrowser({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    try {
      const touchPage = phone.page;
      await touchPage.goto(`${url}?max-seconds=60`);
      await waitVirtualSeconds(touchPage, 0.5);
      const layout = async () =>
        touchPage.evaluate(() => {
          const box = (element) => {
            const r = element.getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
          };
          return {
            screen: box(document.getElementById('screen')),
            buttons: Array.from(document.querySelectorAll('.touch-controls button'), (b) => ({ code: b.dataset.code, ...box(b) })),
            width: window.innerWidth,
            height: window.innerHeight,
          };
        });
      const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      for (const [width, height, beside] of [[390, 844, 'below'], [844, 390, 'beside']]) {
        await touchPage.setViewportSize({ width, height });
        await touchPage.waitForTimeout(100);
        const shown = await layout();
        const what = `${width}x${height}`;
        assert.ok(Math.abs(shown.screen.width / shown.screen.height - 4 / 3) < 0.01, `${what}: the picture is 4:3`);
        // The picture fills most of the room the controls leave it.
        const pad = shown.buttons.filter((b) => b.code.startsWith('Arrow'));
        const fire = shown.buttons.filter((b) => !b.code.startsWith('Arrow'));
        const room = beside === 'below'
          ? Math.min(width, (Math.min(...shown.buttons.map((b) => b.top)) * 4) / 3)
          : Math.min(Math.min(...fire.map((b) => b.left)) - Math.max(...pad.map((b) => b.right)), (height * 4) / 3);
        assert.ok(shown.screen.width >= 0.9 * room, `${what}: the picture is ${shown.screen.width} wide in ${room}`);
        assert.deepEqual(shown.buttons.map((b) => b.code).sort(), ['ArrowDown', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'Enter', 'Escape']);
        for (const button of shown.buttons) {
          assert.ok(button.width >= 44 && button.height >= 44, `${what}: ${button.code} is big enough for a finger`);
          assert.ok(!overlaps(button, shown.screen), `${what}: ${button.code} lies over the picture`);
          assert.ok(button.left >= 0 && button.top >= 0 && button.right <= width && button.bottom <= height, `${what}: ${button.code} is off the screen`);
          if (beside === 'below') assert.ok(button.top >= shown.screen.bottom, `${what}: ${button.code} is below the picture`);
          else assert.ok(button.right <= shown.screen.left || button.left >= shown.screen.right, `${what}: ${button.code} is beside the picture`);
        }
      }

      const tap = async (code) => {
        const button = await touchPage.$(`.touch-controls [data-code="${code}"]`);
        const b = await button.boundingBox();
        await touchPage.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
        await waitVirtualFor(touchPage, 0.3);
      };
      await waitVirtualSeconds(touchPage, 3);
      assert.equal(await touchPage.evaluate(() => document.documentElement.dataset.audio), undefined);
      await tap('ArrowDown');
      assert.equal(await touchPage.evaluate(() => document.documentElement.dataset.audio), 'started', 'the first touch starts the sound');

      // A finger held on a button holds its key until it lifts (Left does
      // nothing on the menu): one press, one release, as from the keyboard.
      await touchPage.evaluate(() => {
        window.takenKeys = [];
        const next = Module.vorne.nextKey;
        Module.vorne.nextKey = () => {
          const event = next();
          if (event) window.takenKeys.push({ ...event, at: performance.now() });
          return event;
        };
      });
      const left = await (await touchPage.$('.touch-controls [data-code="ArrowLeft"]')).boundingBox();
      const cdp = await phone.context.newCDPSession(touchPage);
      const point = [{ x: left.x + left.width / 2, y: left.y + left.height / 2 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
      await touchPage.waitForTimeout(600);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: point[0].x + 30, y: point[0].y }] });
      await touchPage.waitForTimeout(100);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await waitVirtualFor(touchPage, 0.3);
      const taken = await touchPage.evaluate(() => window.takenKeys);
      assert.deepEqual(taken.map((e) => `${e.code} ${e.down ? 'down' : 'up'}`), ['ArrowLeft down', 'ArrowLeft up']);
      assert.ok(taken[1].at - taken[0].at >= 650, `held ${taken[1].at - taken[0].at} ms`);
      await tap('Enter');
      await waitVirtualFor(touchPage, 2);  // the saved-games screen is open
      for (let slot = 2; slot <= 4; ++slot) await tap('ArrowDown');
      await tap('Enter');
      const result = await runResult(touchPage);
      assert.equal(result.code, 1);
      assert.deepEqual(endCheckLines(result.report), []);
      assert.deepEqual(await touchPage.evaluate(() => Array.from(Module.FS.readFile('/dos/VORNE.CFG'))), written);
    } finally {
      await phone.browser.close();
    }
  },
};

const name = process.argv[2];
if (!cases[name]) {
  console.error(`usage: node browser_test.mjs ${Object.keys(cases).join('|')}`);
  process.exit(2);
}
let status = 0;
let server = null;
let browser = null;
try {
  requirePage();
  let url;
  ({ server, url } = await servePage());
  let page;
  ({ browser, page } = await openBrowser());
  await cases[name](page, url);
  console.log(`${name}: passed`);
} catch (error) {
  if (error instanceof Skip) {
    status = kSkip;
    console.log(`${name}: SKIPPED: ${error.message}`);
  } else {
    status = 1;
    console.log(`${name}: FAILED\n${error.stack || error}`);
  }
} finally {
  if (browser) await browser.close();
  if (server) server.close();
}
process.exit(status);
