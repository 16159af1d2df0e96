// The page's side of the web host: the canvas, the sound, the keys and the
// gamepad, the DOS directory in the browser's storage, and the panel that
// says how a run ended. The program calls in through src/web/library.js,
// which reaches this object as Module.vorne.
//
// Settings come from the page's address (each one optional):
//   paced=0          run the machine as fast as it goes (virtual time unpaced)
//   freeze=SECONDS   stop presenting at that virtual time (the canvas keeps
//                    the frame of that moment)
//   max-seconds=N    bound the run's virtual time, as the headless host does
//   args=WORDS       the program's command line (default: -RUN, as the
//                    launcher starts it); never read as host options
// A number setting that is not one of its kind ends the run at once with
// exit code 64, saying which.
'use strict';

// Decimal seconds as the native hosts take them (host::ParseDecimalSeconds:
// the input script's waits, --max-seconds), in nanoseconds as a BigInt, or
// null: decimal digits with at most one point among them and at least one
// digit ('1', '1.5', '.5', '1.'), up to nine places after the point, at most
// 100000000 seconds; no sign, blank, exponent or other character.
// tests/web/seconds_test.mjs holds it to the native parser's table.
function vorneDecimalSecondsNs(text) {
  var match = /^([0-9]*)(?:\.([0-9]{0,9}))?$/.exec(text);
  if (!match || (match[1] === '' && (match[2] === undefined || match[2] === ''))) return null;
  var ns = BigInt(match[1] || '0') * 1000000000n + BigInt((match[2] || '').padEnd(9, '0'));
  return ns <= 100000000n * 1000000000n ? ns : null;
}

(function () {
  var params = new URLSearchParams(window.location.search);
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  var hint = document.getElementById('hint');
  var panel = document.getElementById('result');
  var root = document.documentElement;

  function numberSetting(name) {
    return params.has(name) ? Number(params.get(name)) : -1;
  }

  // What is wrong with the address's settings, or '' when nothing is: a
  // setting the page cannot read is refused rather than ignored (a bound
  // ignored leaves the run unbounded).
  function addressProblem() {
    var problems = [];
    var check = function (name, good, takes) {
      if (!params.has(name)) return;
      var value = params.get(name);
      if (good(value)) return;
      if (value.length > 40) value = value.slice(0, 40) + '...';
      problems.push('the address has ' + name + '=' + value + ', but ' + name + ' takes ' + takes);
    };
    check('max-seconds', function (v) {
      var ns = vorneDecimalSecondsNs(v);
      return ns !== null && ns > 0n;
    }, 'a number of seconds above 0, such as 30, 2.5 or .5');
    check('freeze', function (v) {
      return vorneDecimalSecondsNs(v) !== null;
    }, 'a number of seconds from 0 on, such as 3, 0.5 or .5');
    check('paced', function (v) {
      return v === '0' || v === '1';
    }, '0 or 1');
    return problems.join('; ');
  }

  // What an exit code tells the launcher.
  var kMeanings = {
    0: 'Menu item 0 was chosen.',
    1: 'A saved game was chosen: the launcher resumes it with the settings just written.',
    2: 'Menu item 2 was chosen.',
    6: 'Menu item 6 was chosen.',
    100: 'The menu was left idle until it timed out.',
    203: 'The program ran out of memory.',
    255: 'The program stopped: -RUN was missing, a data file was damaged or missing, or Alt+Q was pressed.',
    64: 'The page could not start the program (a host error).',
    124: 'The run reached its bound of virtual time.',
  };

  // ---- the screen: the frame at its own size, scaled by whole steps ----
  var frameWidth = 320;
  function fitCanvas() {
    // 4:3 whatever the mode's pixel count (320 x 200 and 720 x 400 both
    // fill a 4:3 screen), by the largest whole multiple of the frame's width
    // that fits; a window too small for one gets a fraction.
    var width = frameWidth;
    var height = (frameWidth * 3) / 4;
    var scale = Math.min(window.innerWidth / width, window.innerHeight / height);
    if (scale >= 1) scale = Math.floor(scale);
    canvas.style.width = width * scale + 'px';
    canvas.style.height = height * scale + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  var image = null;
  var frames = 0;

  // ---- the sound: Web Audio from the first key or click on ----
  var audio = null;
  var audioTime = 0;
  var kAudioLeadS = 0.05;  // how far ahead of the output a block is queued
  var kAudioMaxAheadS = 0.4;
  function startAudio() {
    if (audio) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      hint.textContent = 'This browser has no Web Audio: the menu runs silent.';
      return;
    }
    audio = new Context();
    audio.resume();
    hint.hidden = true;
    root.dataset.audio = 'started';
  }
  window.addEventListener('pointerdown', startAudio);

  // ---- the keys ----
  var keyQueue = [];
  var held = new Set();
  // Keys whose browser meaning (reload, fullscreen, developer tools) stays;
  // they reach the program all the same.
  var kBrowserKeys = new Set(['F5', 'F11', 'F12']);
  function keepFromBrowser(event) {
    if (kBrowserKeys.has(event.code)) return false;
    // Ctrl or the system key with a letter or digit is the browser's
    // (new tab, reload, close); Ctrl alone and Ctrl with the arrows and
    // Space are the program's fire and move keys.
    if ((event.ctrlKey || event.metaKey) && /^(Key|Digit)/.test(event.code)) return false;
    return true;
  }
  window.addEventListener('keydown', function (event) {
    startAudio();
    if (keepFromBrowser(event)) event.preventDefault();
    // Between runs Enter or Space is the panel's button.
    if (!panel.hidden) {
      if (!event.repeat && /^(Enter|NumpadEnter|Space)$/.test(event.code)) runAgain();
      return;
    }
    // The keyboard repeats a held key itself, as the PC's controller does.
    if (event.repeat || held.has(event.code)) return;
    held.add(event.code);
    keyQueue.push({ code: event.code, down: true });
  });
  window.addEventListener('keyup', function (event) {
    if (keepFromBrowser(event)) event.preventDefault();
    if (!held.delete(event.code)) return;
    keyQueue.push({ code: event.code, down: false });
  });
  // Keys held when the page loses the focus would never be released.
  window.addEventListener('blur', function () {
    held.forEach(function (code) {
      keyQueue.push({ code: code, down: false });
    });
    held.clear();
  });

  // ---- the DOS directory: the packed data set over what was kept ----
  // The files the program writes (settings, scores) and the saved-game
  // slots are kept in the browser's storage; everything else comes from the
  // page each time, so a newer data set replaces an older one.
  var kKeptFile = /^(VORNE\.CFG|VORNE\.TOP|SLOT\.[1-5])$/i;
  function fillDosDirectory(FS) {
    var kept = {};
    FS.readdir('/dos').forEach(function (name) {
      kept[name.toUpperCase()] = true;
    });
    FS.readdir('/pack').forEach(function (name) {
      if (name === '.' || name === '..') return;
      if (kKeptFile.test(name) && kept[name.toUpperCase()]) return;
      FS.writeFile('/dos/' + name, FS.readFile('/pack/' + name));
    });
  }

  var synced = false;
  var anotherRun = false;

  window.Module = {
    canvas: canvas,
    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      console.error(text);
    },
    preRun: [
      function () {
        var FS = Module.FS;
        FS.mkdir('/dos');
        FS.mount(FS.filesystems.IDBFS, {}, '/dos');
        Module.addRunDependency('vorne-storage');
        FS.syncfs(true, function (error) {
          if (error) console.error('vorne-menu: the kept files could not be read: ' + error);
          fillDosDirectory(FS);
          Module.removeRunDependency('vorne-storage');
        });
      },
    ],
    vorne: {
      addressProblem: addressProblem,
      arguments: function () {
        var args = [];
        if (params.has('max-seconds')) args.push('--max-seconds', params.get('max-seconds'));
        // The rest is the program's command line, never host options.
        args.push('--');
        var words = params.has('args') ? params.get('args') : '-RUN';
        words.split(/\s+/).forEach(function (word) {
          if (word) args.push(word);
        });
        return args;
      },
      setting: function (name) {
        if (name === 'paced') return params.get('paced') === '0' ? 0 : 1;
        if (name === 'freeze') return numberSetting('freeze');
        return -1;
      },
      present: function (width, height, rgb, virtualSeconds) {
        root.dataset.virtualSeconds = String(virtualSeconds);
        if (canvas.width !== width || canvas.height !== height || !image) {
          canvas.width = width;
          canvas.height = height;
          image = context.createImageData(width, height);
          frameWidth = width;
          fitCanvas();
        }
        var pixels = image.data;
        for (var i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
          pixels[j] = rgb[i];
          pixels[j + 1] = rgb[i + 1];
          pixels[j + 2] = rgb[i + 2];
          pixels[j + 3] = 255;
        }
        context.putImageData(image, 0, 0);
        if (frames++ === 0) {
          // From the start of the page's navigation.
          root.dataset.firstFrameMs = String(performance.now());
        }
      },
      frozen: function (virtualSeconds) {
        root.dataset.frozenAt = String(virtualSeconds);
      },
      audio: function (samples, rateHz) {
        if (!audio || audio.state !== 'running') return;
        var now = audio.currentTime;
        if (audioTime < now + kAudioLeadS / 2) audioTime = now + kAudioLeadS;
        if (audioTime > now + kAudioMaxAheadS) return;  // the run is ahead of the wall clock
        var buffer = audio.createBuffer(1, samples.length, rateHz);
        var channel = buffer.getChannelData(0);
        for (var i = 0; i < samples.length; ++i) channel[i] = (samples[i] - 128) / 128;
        var source = audio.createBufferSource();
        source.buffer = buffer;
        source.connect(audio.destination);
        source.start(audioTime);
        audioTime += samples.length / rateHz;
      },
      nextKey: function () {
        return keyQueue.shift() || null;
      },
      gamepad: function () {
        var pads = navigator.getGamepads ? navigator.getGamepads() : [];
        for (var i = 0; i < pads.length; ++i) {
          var pad = pads[i];
          if (!pad || !pad.connected || pad.axes.length < 2) continue;
          var axis = function (value) {
            return Math.max(-1000, Math.min(1000, Math.round(value * 1000)));
          };
          var pressed = function (n) {
            return pad.buttons.length > n && pad.buttons[n].pressed;
          };
          return { x: axis(pad.axes[0]), y: axis(pad.axes[1]), button1: pressed(0), button2: pressed(1) };
        }
        return null;
      },
      standardError: function (text) {
        console.error(text.replace(/\n$/, ''));
      },
      runEnded: function (code, report, virtualSeconds, wallMs) {
        document.getElementById('result-code').textContent = String(code);
        document.getElementById('result-meaning').textContent =
          kMeanings[code] || 'The program ended with a code the launcher does not know.';
        document.getElementById('result-report').textContent = report;
        panel.hidden = false;
        window.vorneResult = {
          code: code,
          report: report,
          virtualSeconds: virtualSeconds,
          wallMs: wallMs,
        };
        synced = false;
        Module.FS.syncfs(false, function (error) {
          if (error) console.error('vorne-menu: the files could not be kept: ' + error);
          synced = true;
          // Not when another run was asked for meanwhile: the mark would say
          // that it had ended.
          if (!panel.hidden) root.dataset.exitCode = String(code);
        });
      },
      syncDone: function () {
        return synced;
      },
      takeAnotherRun: function () {
        var asked = anotherRun;
        anotherRun = false;
        return asked;
      },
    },
  };

  // The program could not be loaded (a page opened from file://, a missing
  // .wasm) or its runtime stopped: nothing runs any more, so the panel says
  // so in place of an exit code and offers no other run.
  var stopped = false;
  function pageStopped(what) {
    if (stopped) return;
    stopped = true;
    panel.querySelector('h1').textContent = 'The page stopped: the menu cannot run';
    document.getElementById('result-meaning').textContent =
      'The program could not be loaded, or its runtime stopped. The page must come from an HTTP server; reload it to try again.';
    document.getElementById('result-report').textContent = String(what);
    document.getElementById('again').hidden = true;
    hint.hidden = true;
    panel.hidden = false;
    root.dataset.stopped = 'stopped';
  }
  window.Module.onAbort = pageStopped;
  window.addEventListener('error', function (event) {
    pageStopped(event.error || event.message);
  });

  function runAgain() {
    if (stopped) return;
    panel.hidden = true;
    delete root.dataset.exitCode;
    // Counts the runs asked for, so a test can tell this run's end from the
    // last one's however soon it comes.
    root.dataset.runs = String(Number(root.dataset.runs || 0) + 1);
    keyQueue.length = 0;
    held.clear();
    anotherRun = true;
    canvas.focus();
  }
  document.getElementById('again').addEventListener('click', runAgain);
  // The whole page goes full screen, so the hint and the panel stay over the
  // canvas.
  document.getElementById('fullscreen').addEventListener('click', function () {
    if (root.requestFullscreen) root.requestFullscreen().catch(function () {});
    canvas.focus();
  });
})();
