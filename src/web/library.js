// The web host's calls into the page (src/web/web_host.cpp declares them).
// Each one hands its work to the page's host object, Module.vorne, which
// index.html makes before it loads the program: this file only moves bytes
// and strings across the boundary.
mergeInto(LibraryManager.library, {
  // The host's command line, one argument a line, into a buffer of `size`
  // bytes; returns its length in bytes, which when not below `size` means
  // that nothing was written and a buffer of length + 1 is needed.
  vorne_web_arguments: function (buffer, size) {
    var text = Module.vorne.arguments().join('\n');
    var length = lengthBytesUTF8(text);
    if (length < size) stringToUTF8(text, buffer, size);
    return length;
  },

  // What is wrong with the page's address, in the same way: 0 when nothing.
  vorne_web_address_problem: function (buffer, size) {
    var text = Module.vorne.addressProblem();
    var length = lengthBytesUTF8(text);
    if (length < size) stringToUTF8(text, buffer, size);
    return length;
  },

  // Gives the browser its turn and comes back as soon as it has had it: a
  // message to ourselves, which (unlike a timer of 0 ms) is not held back by
  // the browser's clamping of nested timers. The machine's stack is unwound
  // meanwhile (an Asyncify import).
  vorne_web_yield__deps: ['$Asyncify', '$vorneQuickNestedExports'],
  vorne_web_yield: function () {
    Asyncify.handleSleep(function (wakeUp) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function () {
        channel.port1.close();
        wakeUp();
      };
      channel.port2.postMessage(0);
    });
  },

  // The runtime wraps every export of the program so that Asyncify knows
  // which one is at the bottom of the stack when the machine yields. The
  // program's exceptions call back into it through the function table
  // (dynCall_*) and its stack pointer (stackSave, stackRestore) many times
  // a virtual second, always with the program already on the stack: there
  // the wrapper's bookkeeping changes nothing (only the bottom call counts),
  // so those calls go straight in. A call from the page itself (nothing on
  // the stack) still takes the wrapper.
  $vorneQuickNestedExports__deps: ['$Asyncify'],
  $vorneQuickNestedExports__postset: [
    '(function () {',
    '  var instrument = Asyncify.instrumentWasmExports;',
    '  Asyncify.instrumentWasmExports = function (exports) {',
    '    var wrapped = instrument(exports);',
    '    Object.keys(exports).forEach(function (name) {',
    '      var direct = exports[name];',
    '      var bottom = wrapped[name];',
    '      if (typeof direct !== "function" || !/^(dynCall_\\w+|stackSave|stackRestore)$/.test(name)) return;',
    '      wrapped[name] = function (a, b, c, d, e, f, g, h) {',
    '        if (Asyncify.exportCallStack.length) return direct(a, b, c, d, e, f, g, h);',
    '        return bottom.apply(null, arguments);',
    '      };',
    '    });',
    '    return wrapped;',
    '  };',
    '})();',
  ].join('\n'),
  $vorneQuickNestedExports: {},

  // A number the page was opened with (pacing, a freeze time); -1 when unset.
  vorne_web_setting: function (name) {
    return Module.vorne.setting(UTF8ToString(name));
  },

  // The displayed frame, width x height x 3 bytes of red, green, blue, at
  // that virtual time.
  vorne_web_present: function (width, height, rgb, virtual_seconds) {
    Module.vorne.present(width, height, HEAPU8.subarray(rgb, rgb + width * height * 3), virtual_seconds);
  },

  vorne_web_frozen: function (virtual_seconds) {
    Module.vorne.frozen(virtual_seconds);
  },

  // 8-bit unsigned mono samples at rate_hz (not a whole number in general).
  vorne_web_audio: function (samples, count, rate_hz) {
    Module.vorne.audio(HEAPU8.subarray(samples, samples + count), rate_hz);
  },

  // The next key event: 1 for a press, 2 for a release, 0 when none is
  // waiting; the key's KeyboardEvent.code goes to `code`.
  vorne_web_next_key: function (code, size) {
    var event = Module.vorne.nextKey();
    if (!event) return 0;
    stringToUTF8(event.code, code, size);
    return event.down ? 1 : 2;
  },

  // The first gamepad as four ints: x and y in thousandths (-1000..1000),
  // then buttons 1 and 2 (0 or 1). Returns 0 when no gamepad is connected.
  vorne_web_gamepad: function (state) {
    var pad = Module.vorne.gamepad();
    if (!pad) return 0;
    HEAP32[state >> 2] = pad.x;
    HEAP32[(state >> 2) + 1] = pad.y;
    HEAP32[(state >> 2) + 2] = pad.button1 ? 1 : 0;
    HEAP32[(state >> 2) + 3] = pad.button2 ? 1 : 0;
    return 1;
  },

  vorne_web_standard_error: function (text) {
    Module.vorne.standardError(UTF8ToString(text));
  },

  // The program has ended: the page shows the code and starts writing the
  // files the program changed to the browser's storage.
  vorne_web_run_ended: function (code, report, virtual_seconds, wall_ms) {
    Module.vorne.runEnded(code, UTF8ToString(report), virtual_seconds, wall_ms);
  },

  // The run's recording (an input script the headless host replays), for
  // the page's download.
  vorne_web_recording: function (text) {
    Module.vorne.recording(UTF8ToString(text));
  },

  // 1 once the files are in the browser's storage.
  vorne_web_sync_done: function () {
    return Module.vorne.syncDone() ? 1 : 0;
  },

  // 1 when the player asked for another run (the request is taken).
  vorne_web_another_run: function () {
    return Module.vorne.takeAnotherRun() ? 1 : 0;
  },
});
