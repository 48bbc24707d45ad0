// The page around the program: the same C++ program as in a terminal,
// compiled to WebAssembly (projections.js and projections.wasm), with the
// page's terminal (xterm.js) as its console and the canvas as its screen.
//
// The program blocks on its console's reads; in the page such a read is a
// promise that the terminal below resolves with a line (or, in Keys mode,
// with the keys typed), and the program sleeps until then. The page edits
// the line as a terminal does: typing, Backspace, Ctrl-U, Enter; Ctrl-D on
// an empty line ends the input; Ctrl-C is the break request. The options
// of the command line come from the address: ?view=central&centre=1,2,3
// gives --view=central --centre=1,2,3, a name alone (?invert) the option
// alone, and a one-letter name the short option (?h: -h).
'use strict';

(() => {
  const statusLine = document.getElementById('status');
  const again = document.getElementById('again');
  const canvas = document.getElementById('picture');
  const save = document.getElementById('save');

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    statusLine.textContent = 'This page runs the program as WebAssembly, which this browser does not support.';
    return;
  }

  const term = new Terminal({ cols: 80, rows: 24, convertEol: true, screenReaderMode: true, cursorBlink: false });
  term.open(document.getElementById('terminal'));
  term.focus();

  const encoder = new TextEncoder();
  const ControlKeys = { '\x03': 'break', '\x04': 'end', '\x7f': 'erase', '\b': 'erase', '\x15': 'kill', '\r': 'enter' };
  // What a terminal sends for a key that is no character: arrows, Home,
  // function keys. A line has no use for them.
  const EscapeSequence = /^\x1b(\[[0-9;?]*[@-~]|O.|.)?/;

  // The terminal's side of one run: the line being edited, the bytes the
  // program may read, and the program's read that waits for them.
  class Session {
    constructor(onBreak) {
      this.onBreak = onBreak;
      this.keys = false;
      this.line = [];       // the characters of the line being edited
      this.ready = [];      // Uint8Arrays for the program: each a line, or keys
      this.ended = false;   // Ctrl-D: the end of input
      this.waiting = null;  // {size, resolve} of the program's read
      this.watching = null; // {resolve, timer} of the program's wait for input
      this.live = true;
    }

    type(data) {
      while (this.live && data.length > 0) {
        if (data[0] === '\x1b' && !this.keys) {
          data = data.slice(data.match(EscapeSequence)[0].length);
          continue;
        }
        const c = String.fromCodePoint(data.codePointAt(0));
        data = data.slice(c.length);
        this.key(c);
      }
      this.deliver();
    }

    key(c) {
      const control = ControlKeys[c];
      if (control === 'break') {
        if (!this.keys) term.write('^C\n');
        this.live = false;
        this.onBreak();
      } else if (this.keys) {
        this.ready.push(encoder.encode(c));
      } else if (control === 'enter') {
        term.write('\n');
        this.ready.push(encoder.encode(this.line.join('') + '\n'));
        this.line = [];
      } else if (control === 'erase') {
        if (this.line.length > 0) this.erase(1);
      } else if (control === 'kill') {
        this.erase(this.line.length);
      } else if (control === 'end') {
        // As a terminal: an empty line ends the input, else the line so far
        // is read without its Enter.
        if (this.line.length === 0) this.ended = true;
        else this.ready.push(encoder.encode(this.line.join('')));
        this.line = [];
      } else if (c >= ' ' || c === '\t') {
        this.line.push(c);
        term.write(c);
      }
    }

    erase(count) {
      this.line.splice(this.line.length - count, count);
      term.write('\b \b'.repeat(count));
    }

    // The program's read: at most `size` bytes and at most one line.
    read(size) {
      return new Promise((resolve) => {
        this.waiting = { size, resolve };
        this.deliver();
      });
    }

    // Whether there is input within `ms`: the rest of a key's sequence.
    readable(ms) {
      return new Promise((resolve) => {
        const timer = setTimeout(() => {
          this.watching = null;
          resolve(false);
        }, ms);
        this.watching = { resolve, timer };
        this.deliver();
      });
    }

    deliver() {
      if (!this.live || (this.ready.length === 0 && !this.ended)) return;
      if (this.watching) {
        clearTimeout(this.watching.timer);
        this.watching.resolve(true);
        this.watching = null;
      }
      if (!this.waiting) return;
      const { size, resolve } = this.waiting;
      this.waiting = null;
      const parts = [];
      let length = 0;
      while (this.ready.length > 0 && length < size) {
        const part = this.ready[0];
        const n = Math.min(part.length, size - length);
        parts.push(part.subarray(0, n));
        length += n;
        if (n < part.length) this.ready[0] = part.subarray(n);
        else this.ready.shift();
        if (!this.keys) break;
      }
      const bytes = new Uint8Array(length);
      let at = 0;
      for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
      }
      resolve(bytes);
    }

    mode(keys) {
      // As a terminal leaving line editing: what was typed so far of the
      // line can be read at once.
      if (keys && !this.keys && this.line.length > 0) {
        this.ready.push(encoder.encode(this.line.join('')));
        this.line = [];
      }
      this.keys = keys;
      this.deliver();
    }
  }

  // The canvas takes keys too, as the terminal would send them.
  const CanvasKeys = {
    Enter: '\r', Backspace: '\x7f', Tab: '\t', Escape: '\x1b',
    ArrowUp: '\x1b[A', ArrowDown: '\x1b[B', ArrowRight: '\x1b[C', ArrowLeft: '\x1b[D',
    PageUp: '\x1b[5~', PageDown: '\x1b[6~', Home: '\x1b[H', End: '\x1b[F',
  };
  function CanvasKeyText(event) {
    if (event.ctrlKey && !event.altKey && /^[a-z]$/i.test(event.key)) {
      return String.fromCharCode(event.key.toUpperCase().charCodeAt(0) - 64);
    }
    if (event.ctrlKey || event.altKey || event.metaKey) return '';
    if ([...event.key].length === 1) return event.key;
    return CanvasKeys[event.key] || '';
  }

  function ArgumentsOf(search) {
    const args = [];
    for (const [name, value] of new URLSearchParams(search)) {
      if (name.length === 1) args.push('-' + name, ...(value === '' ? [] : [value]));
      else args.push('--' + name + (value === '' ? '' : '=' + value));
    }
    return args;
  }

  // The size the canvas is shown at: a whole number of screen pixels for
  // each of its pixels, so that lines stay crisp: the screen's density
  // rounded, less where the page is too narrow for that, and never less
  // than one.
  function FitCanvas() {
    const density = window.devicePixelRatio || 1;
    const room = canvas.closest('.views').clientWidth * density;
    const scale = Math.max(1, Math.min(Math.round(density), Math.floor(room / canvas.width)));
    canvas.style.width = (canvas.width * scale) / density + 'px';
    canvas.style.height = (canvas.height * scale) / density + 'px';
  }
  window.addEventListener('resize', FitCanvas);

  // The compiled program, fetched once: every run after the first starts
  // from it without the network.
  let compiled = null;
  function Compiled() {
    compiled = compiled || fetch('projections.wasm')
      .then((response) => {
        if (!response.ok) throw new Error('projections.wasm: ' + response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes));
    compiled.catch(() => { compiled = null; });
    return compiled;
  }

  const PageTitle = document.title;
  let pictureTitle = PageTitle;

  // What the program's terminal layer and display driver call (io_web.cpp,
  // terminal_web.cpp, drivers/browser), for one run.
  function PageCalls(session) {
    return {
      terminal: {
        write(fd, bytes) { term.write(bytes); },
        read(size) { return session.read(size); },
        ready(ms) { return session.readable(ms); },
        mode(keys) { session.mode(keys); },
        size() { return [term.cols, term.rows]; },
      },
      picture: {
        start(width, height) {
          canvas.width = width;
          canvas.height = height;
          FitCanvas();
          return true;
        },
        show(pixels, width, height, ground, ink, title) {
          // The picture's name where a window has its title.
          pictureTitle = title || PageTitle;
          document.title = pictureTitle;
          statusLine.textContent = '';
          const image = new ImageData(width, height);
          const rgba = image.data;
          for (let i = 0, j = 0; i < pixels.length; ++i, j += 4) {
            const colour = pixels[i] ? ink : ground;
            rgba[j] = colour >> 16;
            rgba[j + 1] = (colour >> 8) & 255;
            rgba[j + 2] = colour & 255;
            rgba[j + 3] = 255;
          }
          // Read back for the saved picture: kept where reading is cheap.
          const context = canvas.getContext('2d', { willReadFrequently: true });
          context.putImageData(image, 0, 0);
          save.hidden = false;
        },
        alert(words) {
          document.title = pictureTitle + ' - ' + words;
          statusLine.textContent = words;
        },
      },
      // The C library's own output, which the program does not use.
      print(text) { term.write(text + '\n'); },
      printErr(text) { term.write(text + '\n'); },
    };
  }

  // main(argc, argv) of a new instance; a promise of its exit code.
  function CallMain(program, args) {
    const argv = program._malloc(4 * (args.length + 1));
    args.forEach((arg, i) => {
      const bytes = encoder.encode(arg + '\0');
      const at = program._malloc(bytes.length);
      program.HEAPU8.set(bytes, at);
      program.HEAP32[(argv >> 2) + i] = at;
    });
    program.HEAP32[(argv >> 2) + args.length] = 0;
    return program.ccall('main', 'number', ['number', 'number'], [args.length, argv], { async: true });
  }

  // exit() inside the program (the break request's) ends it with this.
  function ExitCode(error) {
    if (error && error.name === 'ExitStatus') return error.status;
    throw error;
  }

  function Ended(code) {
    term.write('\x1b[?25l');  // no cursor where nothing more is read
    statusLine.textContent = 'The program ended with exit code ' + code + '.';
    again.hidden = false;
  }

  function Failed(error) {
    statusLine.textContent = 'The program could not run: ' + (error && error.message ? error.message : error);
    again.hidden = false;
  }

  let session = null;  // the run that the keys go to

  async function Run() {
    again.hidden = true;
    save.hidden = true;
    statusLine.textContent = '';
    document.title = PageTitle;
    term.reset();
    // Backspace at the start of a row goes back to the end of the row
    // before, so that a line that wrapped is erased as it was typed.
    term.write('\x1b[?45h');
    term.focus();
    let program = null;
    let finished = false;
    const finish = (code) => {
      if (finished) return;
      finished = true;
      thisSession.live = false;
      Ended(code);
    };
    const thisSession = new Session(() => {
      // The break request, taken while the program waits for input; one
      // before the program has started ends it before it starts.
      if (!program) return finish(255);
      try {
        program._TerminalBreak();
      } catch (error) {
        finish(ExitCode(error));
      }
    });
    session = thisSession;
    const instance = await Projections({
      instantiateWasm(imports, done) {
        Compiled()
          .then((module) => WebAssembly.instantiate(module, imports).then((made) => done(made, module)))
          .catch(Failed);
        return {};
      },
      ...PageCalls(thisSession),
    });
    if (finished) return;
    program = instance;
    let code;
    try {
      code = await CallMain(program, ['projections', ...ArgumentsOf(location.search)]);
    } catch (error) {
      code = ExitCode(error);
    }
    finish(code);
  }

  term.onData((data) => {
    if (session) session.type(data);
  });
  canvas.addEventListener('keydown', (event) => {
    const text = CanvasKeyText(event);
    if (text === '' || !session) return;
    event.preventDefault();
    session.type(text);
  });
  // The PNG is made when it is asked for: a large picture takes a while.
  save.addEventListener('click', () => {
    save.href = canvas.toDataURL('image/png');
  });
  again.addEventListener('click', () => {
    Run().catch(Failed);
  });
  Run().catch(Failed);
})();
