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
  var screenBox = document.getElementById('screen-box');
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
    // The box is the whole window, less the touch controls' room when
    // they show.
    var scale = Math.min(screenBox.clientWidth / width, screenBox.clientHeight / height);
    // A phone's screen is too small to give away the rest of a step: beside
    // the touch controls the picture fills its box.
    if (scale >= 1 && !root.classList.contains('touch')) scale = Math.floor(scale);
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
    if (audio) {
      // A touch gives the page its user activation only when it ends: a
      // context made at its start is resumed then.
      if (audio.state === 'suspended') audio.resume();
      return;
    }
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
  window.addEventListener('pointerup', startAudio);
  window.addEventListener('touchend', startAudio);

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
    touchHeld.forEach(function (button) {
      button.classList.remove('held');
    });
    touchHeld.clear();
  });

  // ---- touch: on-screen arrows, Fire and Esc ----
  // They show on a touch screen (or from the first touch on), beside the
  // picture, and press and release the keys they name through the same
  // queue as the keyboard: the host holds a tapped key long enough to be
  // seen. Fire is Enter, which chooses on every screen of the menu
  // whatever keys the settings give the fire actions.
  function showTouchControls() {
    if (root.classList.contains('touch')) return;
    root.classList.add('touch');
    fitCanvas();
  }
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) showTouchControls();
  window.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'touch') showTouchControls();
  }, true);
  var touchHeld = new Map();  // pointer id -> the button it holds
  function touchRelease(pointerId) {
    var button = touchHeld.get(pointerId);
    if (!button) return;
    touchHeld.delete(pointerId);
    button.classList.remove('held');
    var code = button.dataset.code;
    // Released when the last finger on it leaves.
    var stillHeld = false;
    touchHeld.forEach(function (other) {
      if (other.dataset.code === code) stillHeld = true;
    });
    if (!stillHeld && held.delete(code)) keyQueue.push({ code: code, down: false });
  }
  document.querySelectorAll('.touch-controls button').forEach(function (button) {
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      startAudio();
      if (!panel.hidden) {
        if (button.dataset.code === 'Enter') runAgain();
        return;
      }
      touchRelease(event.pointerId);
      touchHeld.set(event.pointerId, button);
      button.classList.add('held');
      var code = button.dataset.code;
      if (held.has(code)) return;
      held.add(code);
      keyQueue.push({ code: code, down: true });
    });
    ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function (kind) {
      button.addEventListener(kind, function (event) {
        touchRelease(event.pointerId);
      });
    });
    // No long-press menu, text selection or double-tap zoom on the buttons.
    button.addEventListener('contextmenu', function (event) {
      event.preventDefault();
    });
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
  var recording = null;  // the last run's recording (an input script)

  window.Module = {
    canvas: canvas,
    // The .wasm the page's inline script began to fetch with the page.
    instantiateWasm: function (imports, receiveInstance) {
      var response = window.vorneWasm || fetch('vorne-menu.wasm', { credentials: 'same-origin' });
      response
        .then(function (answer) {
          if (!answer.ok) throw new Error('HTTP status ' + answer.status);
          var streaming = WebAssembly.instantiateStreaming &&
                          /^application\/wasm\b/.test(answer.headers.get('Content-Type') || '');
          if (streaming) return WebAssembly.instantiateStreaming(answer, imports);
          return answer.arrayBuffer().then(function (bytes) {
            return WebAssembly.instantiate(bytes, imports);
          });
        })
        .then(
          function (result) {
            receiveInstance(result.instance, result.module);
          },
          function (error) {
            pageStopped('vorne-menu.wasm could not be loaded: ' + error);
          },
        );
      return {};
    },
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
      recording: function (text) {
        recording = text;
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

  // ---- the player's files: exported as one ZIP file, imported back ----
  // The export is a ZIP archive of stored (uncompressed) entries, which any
  // system opens: VORNE.CFG, VORNE.TOP and the slot files there are, under
  // their DOS names. An import takes such an archive (stored or deflated
  // entries, as a system's own archiver writes them; a folder inside it is
  // looked through) or the files themselves, as a DOS installation has
  // them. Everything is checked before anything is written: a name that is
  // not one of the player's files, a size that is not its size, a damaged
  // archive refuse the whole import with the reason, and the stored files
  // stay as they were.
  var kPlayerFileBytes = { 'VORNE.CFG': 53, 'VORNE.TOP': 100 };
  for (var n = 1; n <= 5; ++n) kPlayerFileBytes['SLOT.' + n] = 74;
  var kMaxImportBytes = 1 << 20;

  var kCrcTable = (function () {
    var table = new Uint32Array(256);
    for (var i = 0; i < 256; ++i) {
      var c = i;
      for (var k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[i] = c >>> 0;
    }
    return table;
  })();
  function crc32(bytes) {
    var c = 0xffffffff;
    for (var i = 0; i < bytes.length; ++i) c = kCrcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  // The player's files in the DOS directory, by DOS name (upper case), in
  // a fixed order.
  function playerFiles(FS) {
    var spellings = {};
    FS.readdir('/dos').forEach(function (name) {
      var dosName = name.toUpperCase();
      if (kPlayerFileBytes.hasOwnProperty(dosName)) (spellings[dosName] = spellings[dosName] || []).push(name);
    });
    return Object.keys(kPlayerFileBytes)
      .filter(function (dosName) {
        return spellings[dosName] !== undefined;
      })
      .map(function (dosName) {
        // Of several names that fold to one, the program reads the
        // upper-case one, else the first in byte order.
        var names = spellings[dosName].sort();
        var path = '/dos/' + (names.indexOf(dosName) >= 0 ? dosName : names[0]);
        return { name: dosName, bytes: FS.readFile(path), modified: FS.stat(path).mtime };
      });
  }

  // A ZIP archive of stored entries (APPNOTE.TXT: local headers, the
  // central directory, its end record; all numbers little-endian).
  function zipArchive(files) {
    var parts = [];
    var central = [];
    var offset = 0;
    var encoder = new TextEncoder();
    files.forEach(function (file) {
      var name = encoder.encode(file.name);
      var when = new Date(file.modified);
      var dosTime = (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1);
      var dosDate = ((Math.max(when.getFullYear(), 1980) - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate();
      var crc = crc32(file.bytes);
      var local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true);
      local.setUint16(4, 10, true);  // version needed: 1.0, stored
      local.setUint16(10, dosTime, true);
      local.setUint16(12, dosDate, true);
      local.setUint32(14, crc, true);
      local.setUint32(18, file.bytes.length, true);
      local.setUint32(22, file.bytes.length, true);
      local.setUint16(26, name.length, true);
      var entry = new DataView(new ArrayBuffer(46));
      entry.setUint32(0, 0x02014b50, true);
      entry.setUint16(4, 10, true);
      entry.setUint16(6, 10, true);
      entry.setUint16(12, dosTime, true);
      entry.setUint16(14, dosDate, true);
      entry.setUint32(16, crc, true);
      entry.setUint32(20, file.bytes.length, true);
      entry.setUint32(24, file.bytes.length, true);
      entry.setUint16(28, name.length, true);
      entry.setUint32(42, offset, true);
      parts.push(new Uint8Array(local.buffer), name, file.bytes);
      central.push(new Uint8Array(entry.buffer), name);
      offset += 30 + name.length + file.bytes.length;
    });
    var centralBytes = central.reduce(function (sum, part) {
      return sum + part.length;
    }, 0);
    var end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, centralBytes, true);
    end.setUint32(16, offset, true);
    return new Blob(parts.concat(central, [new Uint8Array(end.buffer)]), { type: 'application/zip' });
  }

  function Refused(reason) {
    this.reason = reason;
  }

  // The entries of a ZIP archive as { name, bytes }, checked against their
  // sizes and CRCs; a damaged or unusual archive is refused.
  async function zipEntries(bytes, what) {
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    var refuse = function (why) {
      throw new Refused(what + ' is not a ZIP archive the page can read: ' + why);
    };
    var end = -1;
    for (var at = bytes.length - 22; at >= 0 && at >= bytes.length - 22 - 65535; --at) {
      if (view.getUint32(at, true) === 0x06054b50) {
        end = at;
        break;
      }
    }
    if (end < 0) refuse('its end record is missing (a cut-off or damaged file)');
    var count = view.getUint16(end + 10, true);
    var centralSize = view.getUint32(end + 12, true);
    var centralAt = view.getUint32(end + 16, true);
    if (view.getUint16(end + 4, true) !== 0 || view.getUint16(end + 6, true) !== 0 || view.getUint16(end + 8, true) !== count)
      refuse('it spans several disks');
    if (centralAt + centralSize > end) refuse('its directory lies outside the file');
    var entries = [];
    var at = centralAt;
    for (var i = 0; i < count; ++i) {
      if (at + 46 > end || view.getUint32(at, true) !== 0x02014b50) refuse('its directory is damaged');
      var flags = view.getUint16(at + 8, true);
      var method = view.getUint16(at + 10, true);
      var crc = view.getUint32(at + 16, true);
      var packed = view.getUint32(at + 20, true);
      var size = view.getUint32(at + 24, true);
      var nameLength = view.getUint16(at + 28, true);
      var skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
      var localAt = view.getUint32(at + 42, true);
      if (at + 46 + skip > end) refuse('its directory is damaged');
      var name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
      at += 46 + skip;
      if (/\/$/.test(name)) continue;  // a folder
      if (flags & 1) refuse(name + ' is encrypted');
      if (localAt + 30 > centralAt || view.getUint32(localAt, true) !== 0x04034b50) refuse('the entry ' + name + ' is damaged');
      var dataAt = localAt + 30 + view.getUint16(localAt + 26, true) + view.getUint16(localAt + 28, true);
      if (dataAt + packed > centralAt) refuse('the entry ' + name + ' runs past the end of its data');
      if (size > kMaxImportBytes) refuse('the entry ' + name + ' is too large to be a player\'s file');
      var data = bytes.subarray(dataAt, dataAt + packed);
      if (method === 8) {
        if (typeof DecompressionStream !== 'function') refuse('this browser cannot inflate the compressed entry ' + name);
        // Inflated no further than the size it claims: a small archive may
        // unfold to a huge one.
        var inflated = new Uint8Array(size + 1);
        var length = 0;
        var broken = false;
        try {
          var reader = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
          for (;;) {
            var chunk = await reader.read();
            if (chunk.done) break;
            if (length + chunk.value.length > size) {
              length = size + 1;
              reader.cancel().catch(function () {});
              break;
            }
            inflated.set(chunk.value, length);
            length += chunk.value.length;
          }
        } catch (error) {
          broken = true;
        }
        if (broken) refuse('the compressed entry ' + name + ' is damaged');
        data = inflated.subarray(0, length);
      } else if (method !== 0) {
        refuse('the entry ' + name + ' is compressed in a way the page does not read (method ' + method + ')');
      }
      if (data.length !== size || crc32(data) !== crc) refuse('the entry ' + name + ' is damaged (its check sum does not match)');
      entries.push({ name: name.replace(/^.*[\/\\]/, ''), bytes: data });
    }
    return entries;
  }

  // Checks every file before anything is written; returns the files to
  // write by DOS name, or throws Refused.
  async function importedFiles(fileList) {
    var chosen = {};
    var add = function (name, bytes, from) {
      var dosName = name.toUpperCase();
      var where = from ? ' in ' + from : '';
      if (!kPlayerFileBytes.hasOwnProperty(dosName))
        throw new Refused(name + where + ' is not one of the player\'s files (VORNE.CFG, VORNE.TOP, SLOT.1 to SLOT.5)');
      if (bytes.length !== kPlayerFileBytes[dosName])
        throw new Refused(name + where + ' has ' + bytes.length + ' bytes, but a ' + dosName + ' has ' + kPlayerFileBytes[dosName]);
      if (chosen[dosName]) throw new Refused('the import holds ' + dosName + ' twice');
      chosen[dosName] = bytes;
    };
    if (fileList.length === 0) throw new Refused('no file was chosen');
    for (var i = 0; i < fileList.length; ++i) {
      var file = fileList[i];
      if (file.size > kMaxImportBytes) throw new Refused(file.name + ' is too large to hold the player\'s files');
      var bytes = new Uint8Array(await file.arrayBuffer());
      var archive = /\.zip$/i.test(file.name) || (bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b);
      if (archive) {
        var entries = await zipEntries(bytes, file.name);
        if (entries.length === 0) throw new Refused(file.name + ' holds none of the player\'s files');
        entries.forEach(function (entry) {
          add(entry.name, entry.bytes, file.name);
        });
      } else {
        add(file.name, bytes, '');
      }
    }
    return chosen;
  }

  var savesStatus = document.getElementById('saves-status');
  function savesSay(text, outcome) {
    savesStatus.textContent = text;
    root.dataset.savesOutcome = outcome;
  }

  function exportSaves() {
    var FS = Module.FS;
    if (!FS || !Module.calledRun) {
      savesSay('The page is still loading: try again in a moment.', 'refused');
      return;
    }
    var files = playerFiles(FS);
    if (files.length === 0) {
      savesSay('There are no player\'s files to export yet.', 'refused');
      return;
    }
    var link = document.createElement('a');
    link.href = URL.createObjectURL(zipArchive(files));
    link.download = 'vorne-saves.zip';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () {
      URL.revokeObjectURL(link.href);
    }, 10000);
    savesSay('Exported ' + files.map(function (f) {
      return f.name;
    }).join(', ') + ' as vorne-saves.zip.', 'exported');
  }

  async function importSaves(fileList) {
    var FS = Module.FS;
    if (!FS || !Module.calledRun) {
      savesSay('The page is still loading: try again in a moment.', 'refused');
      return;
    }
    var chosen;
    try {
      chosen = await importedFiles(fileList);
    } catch (error) {
      if (!(error instanceof Refused)) throw error;
      savesSay('Nothing was imported: ' + error.reason + '.', 'refused');
      return;
    }
    var names = Object.keys(chosen);
    names.forEach(function (dosName) {
      // One file under the DOS name: other spellings of it would shadow or
      // be shadowed by the imported one.
      FS.readdir('/dos').forEach(function (name) {
        if (name.toUpperCase() === dosName && name !== dosName) FS.unlink('/dos/' + name);
      });
      FS.writeFile('/dos/' + dosName, chosen[dosName]);
    });
    FS.syncfs(false, function (error) {
      if (error) {
        savesSay('Imported ' + names.join(', ') + ', but the browser could not keep them: ' + error + '.', 'unkept');
        return;
      }
      savesSay('Imported ' + names.join(', ') + '. The saved games show the next time their screen opens; ' +
               'settings and scores are read when the menu starts.', 'imported');
    });
  }

  document.getElementById('saves').addEventListener('click', function () {
    var box = document.getElementById('saves-box');
    box.hidden = !box.hidden;
  });
  document.getElementById('export').addEventListener('click', exportSaves);
  var importInput = document.getElementById('import');
  importInput.addEventListener('change', function () {
    var files = Array.from(importInput.files);
    importInput.value = '';
    importSaves(files);
  });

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
    document.getElementById('recording').hidden = true;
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
  // The last run's recording, as a file: a bug report that reproduces
  // exactly, replayed by vorne-menu --headless --replay FILE.
  document.getElementById('recording').addEventListener('click', function () {
    if (recording === null) return;
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([recording], { type: 'text/plain' }));
    link.download = 'vorne-menu-recording.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () {
      URL.revokeObjectURL(link.href);
    }, 1000);
  });
  // The whole page goes full screen, so the hint and the panel stay over the
  // canvas.
  document.getElementById('fullscreen').addEventListener('click', function () {
    if (root.requestFullscreen) root.requestFullscreen().catch(function () {});
    canvas.focus();
  });
  // ---- offline: the service worker keeps the page, the program and the
  // data (packed into the .wasm) for play without the network ----
  // Browsers run service workers only in a secure context (https, or
  // localhost).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('vorne-menu: the page cannot be kept for offline play: ' + error);
    });
  }
})();
