// The page around the program: the same C++ program as in a terminal,
// compiled to WebAssembly (projections.js and projections.wasm), with the
// page's terminal (xterm.js) as its console and the canvas as its screen.
//
// The program blocks on its console's reads; in the page such a read is a
// promise that the terminal below resolves with a line (or, in Keys mode,
// with the keys typed), and the program sleeps until then. The page edits
// the line as a terminal does: typing, Backspace, Ctrl-U, Enter; Ctrl-D on
// an empty line ends the input; Ctrl-C is the break request. Tab is the
// page's: it moves the focus on, as on any page. Buttons type for whoever
// has no keyboard at hand: the menu's answers and a keypad while the
// program reads a line, the keys of the picture once it is drawn. The
// options of the command line come from the address (AddressArguments).
// A solid's file that the user opens (or drops on the page) is handed to
// the program by its name, and --solid names it after the address's
// options; it stays the page's solid for the runs after.
'use strict';

(() => {
  const statusLine = document.getElementById('status');
  const views = document.querySelector('.views');
  const dialogue = document.querySelector('.dialogue');
  const pictureSection = document.querySelector('.picture');
  const again = document.getElementById('again');
  const canvas = document.getElementById('picture');
  const note = document.getElementById('note');
  const pictureWords = document.getElementById('picture-words');
  const save = document.getElementById('save');
  const answers = document.getElementById('answers');
  const keyList = document.getElementById('keys');
  const open = document.getElementById('open');
  const solidFile = document.getElementById('solid-file');

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // --- Text from the address, as the program's messages show it ---------

  // The length of the well-formed UTF-8 sequence at bytes[i] that encodes
  // a code point from U+0080 up; 0 when there is none.
  function SequenceLength(bytes, i) {
    const at = (k) => (i + k < bytes.length ? bytes[i + k] : 0);
    const lead = at(0);
    let length;
    let low = 0x80;
    let high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      if (lead === 0xe0) low = 0xa0;   // no overlong forms
      if (lead === 0xed) high = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      if (lead === 0xf0) low = 0x90;
      if (lead === 0xf4) high = 0x8f;  // nothing above U+10FFFF
    } else {
      return 0;
    }
    if (at(1) < low || at(1) > high) return 0;
    for (let k = 2; k < length; ++k) if (at(k) < 0x80 || at(k) > 0xbf) return 0;
    return length;
  }

  // `bytes` as the program's messages quote what the user gave them
  // (SafeText, platform/terminal/quote.h): the bytes below 0x20, 0x7F, the
  // C1 controls (U+0080 to U+009F) and every byte that begins no
  // well-formed UTF-8 sequence as a backslash and three octal digits, a
  // backslash as two; the rest as it is.
  function SafeText(bytes) {
    const octal = (byte) => '\\' + byte.toString(8).padStart(3, '0');
    let out = '';
    for (let i = 0; i < bytes.length;) {
      const byte = bytes[i];
      const n = byte >= 0x80 ? SequenceLength(bytes, i) : 0;
      if (byte === 0x5c) {
        out += '\\\\';
        ++i;
      } else if (byte >= 0x20 && byte < 0x7f) {
        out += String.fromCharCode(byte);
        ++i;
      } else if (n > 0) {
        const c1 = byte === 0xc2 && bytes[i + 1] <= 0x9f;
        out += c1 ? octal(byte) + octal(bytes[i + 1]) : decoder.decode(bytes.subarray(i, i + n));
        i += n;
      } else {
        out += octal(byte);
        ++i;
      }
    }
    return out;
  }

  // The bytes that a part of an address stands for: each %XX the byte XX,
  // anything else its UTF-8; in a query (`form`) a + is a blank, as a form
  // writes it.
  function AddressBytes(text, form) {
    if (form) text = text.replace(/\+/g, ' ');
    const bytes = [];
    for (let i = 0; i < text.length;) {
      if (text[i] === '%' && /^[0-9a-f]{2}$/i.test(text.slice(i + 1, i + 3))) {
        bytes.push(parseInt(text.slice(i + 1, i + 3), 16));
        i += 3;
      } else {
        const c = String.fromCodePoint(text.codePointAt(i));
        bytes.push(...encoder.encode(c));
        i += c.length;
      }
    }
    return Uint8Array.from(bytes);
  }

  // Texts and byte arrays one after the other, as bytes.
  const Joined = (...parts) => Uint8Array.from(parts.flatMap((part) => [
    ...(typeof part === 'string' ? encoder.encode(part) : part),
  ]));

  // The command line that the address gives: ?view=central&centre=1,2,3 is
  // --view=central --centre=1,2,3; a name alone (?invert) the option
  // alone, a name with = and nothing after it the option with an empty
  // value (?view= is --view=, which the program refuses in its own words);
  // a one-letter name the short option (?h: -h, ?o=x: -o x, ?o=: -o ''). Each argument is the bytes
  // that the address stands for, as a shell would pass them, so that the
  // program's messages quote them as they quote any other. `explore`: an
  // option that the program reads as --explore (its long options may be
  // shortened to any start of their names).
  function AddressArguments(search) {
    const args = [];
    let explore = false;
    for (const part of search.replace(/^\?/, '').split('&')) {
      if (part === '') continue;
      const at = part.indexOf('=');
      const name = AddressBytes(at < 0 ? part : part.slice(0, at), true);
      const value = at < 0 ? null : AddressBytes(part.slice(at + 1), true);
      if (name.length === 1) {
        args.push(Joined('-', name));
        if (value !== null) args.push(value);
      } else {
        args.push(value === null ? Joined('--', name) : Joined('--', name, '=', value));
        if (value === null && name.length > 0 && 'explore'.startsWith(decoder.decode(name))) explore = true;
      }
    }
    return { args, explore };
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    statusLine.textContent = 'This page runs the program as WebAssembly, which this browser does not support.';
    return;
  }

  // A page opened from a file may not fetch its program: say what to do
  // instead of "Failed to fetch".
  if (location.protocol === 'file:') {
    const path = location.pathname;
    const folder = SafeText(AddressBytes(path.slice(0, path.lastIndexOf('/')) || '/', false));
    statusLine.textContent = 'This page has to come from a web server: a browser does not let a page opened as a ' +
      `file load its program. Serve its folder, ${folder}, for instance with "python3 -m http.server" run there, ` +
      'and open http://localhost:8000/.';
    return;
  }

  // 80 columns as a terminal has them, fewer where the page is too narrow.
  const Columns = 80;
  const FewestColumns = 20;
  const term = new Terminal({
    cols: Columns, rows: 24, fontSize: 13, convertEol: true, screenReaderMode: true, cursorBlink: false,
  });
  term.open(document.getElementById('terminal'));
  // Tab and Shift-Tab move the page's focus, as on any page; the program
  // reads no tab.
  term.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
  // A keyboard is at hand where the pointer is no finger: there the
  // terminal has the focus for it; a phone keeps its keyboard out of the way.
  const Typing = !matchMedia('(pointer: coarse)').matches;
  if (Typing) term.focus();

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

  // The canvas takes keys too, as the terminal would send them; Tab moves
  // the focus on from it.
  const CanvasKeys = {
    Enter: '\r', Backspace: '\x7f', Escape: '\x1b',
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

  // --- The keys of the picture, as buttons ------------------------------

  // The keys while exploring, as the program's --help lists them: each
  // key's name (its button's), what a terminal sends for it, and what it
  // does. A view or a key that the program gains is a row here.
  const ExploreKeys = [
    { name: '1', sends: '1', does: 'the isometric view' },
    { name: '2', sends: '2', does: 'the cavalier view' },
    { name: '3', sends: '3', does: 'the cabinet view' },
    { name: '4', sends: '4', does: 'the central view from the current centre' },
    { name: '5', sends: '5', does: 'the dimetric view' },
    { name: '6', sends: '6', does: 'the oblique of the address again' },
    { name: 'c', sends: 'c', does: "the central view's construction on or off" },
    { name: 'Left', sends: '\x1b[D', does: "the centre's X less 10" },
    { name: 'Right', sends: '\x1b[C', does: "the centre's X plus 10" },
    { name: 'Down', sends: '\x1b[B', does: "the centre's Y less 10" },
    { name: 'Up', sends: '\x1b[A', does: "the centre's Y plus 10" },
    { name: 'Page Down', sends: '\x1b[6~', does: "the centre's Z less 10" },
    { name: 'Page Up', sends: '\x1b[5~', does: "the centre's Z plus 10" },
    { name: 'h', sends: 'h', does: 'hidden edges shown, dashed or left out' },
    { name: 'Escape', sends: '\x1b', does: 'ends exploring; so does q' },
  ];
  // A picture that is not explored waits for one key, any key.
  const EndingKeys = [
    { name: 'Enter', sends: '\r', does: 'ends the program; so does any other key' },
  ];
  const KeyLists = {
    explore: { heading: 'Keys while exploring (a move shows the central view)', keys: ExploreKeys },
    ending: { heading: 'The picture is drawn', keys: EndingKeys },
  };

  // Which buttons the page shows: the menu's answers and the keypad until
  // the first picture, then the keys of the picture (`explore` or
  // `ending`), none once the program has ended.
  function ShowButtons(which) {
    const list = KeyLists[which];
    const holder = [answers, keyList].find((panel) => panel.contains(document.activeElement));
    answers.hidden = which !== 'answers';
    keyList.hidden = !list;
    if (list && keyList.dataset.shows !== which) {
      keyList.dataset.shows = which;
      keyList.querySelector('h2').textContent = list.heading;
      keyList.querySelector('ul').replaceChildren(...list.keys.map((key) => {
        const item = document.createElement('li');
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = key.name;
        button.dataset.sends = key.sends;
        const words = document.createElement('span');
        words.textContent = key.does;
        item.append(button, words);
        return item;
      }));
    }
    // A button that goes away leaves the focus with the picture, which
    // takes keys as the terminal does, or once the program has ended with
    // "Run again".
    if (holder && (holder.hidden || !holder.contains(document.activeElement))) (which ? canvas : again).focus();
  }

  // --- The terminal's and the canvas's sizes ----------------------------

  function SideBySide() {
    return getComputedStyle(views).getPropertyValue('--side-by-side').trim() === '1';
  }

  // Beside the picture the terminal has its 80 columns; above it, as many
  // as the page's width holds, at least FewestColumns.
  function FitTerminal() {
    let columns = Columns;
    if (!SideBySide()) {
      const cell = term.element.querySelector('.xterm-screen').getBoundingClientRect().width / term.cols;
      const box = getComputedStyle(document.getElementById('terminal'));
      const padding = parseFloat(box.paddingLeft) + parseFloat(box.paddingRight);
      if (cell > 0) columns = Math.floor((dialogue.clientWidth - padding) / cell);
      columns = Math.max(FewestColumns, Math.min(Columns, columns));
    }
    if (columns !== term.cols) term.resize(columns, term.rows);
  }

  // The room below the canvas for the note and the controls, in CSS pixels,
  // and the least height that the canvas is shown at.
  const RoomBelow = 48;
  const LeastShownHeight = 160;

  // The size the canvas is shown at: as large as its column's width and
  // the window's height allow (beside the terminal, from the canvas's top
  // down; above it, the whole window, for when it is scrolled to), and no
  // larger than one CSS pixel a pixel, rounded to whole screen pixels. A
  // picture shown at one screen pixel a pixel or more is drawn in sharp
  // squares; a smaller one is smoothed, so that its lines grow faint
  // instead of breaking up.
  function FitCanvas() {
    const density = window.devicePixelRatio || 1;
    const top = SideBySide() ? canvas.getBoundingClientRect().top + window.scrollY : 0;
    const height = Math.max(LeastShownHeight, window.innerHeight - top - RoomBelow);
    const natural = Math.max(1, Math.round(density));
    const fits = Math.min(pictureSection.clientWidth / canvas.width, height / canvas.height) * density;
    const scale = Math.min(natural, fits);
    canvas.classList.toggle('reduced', scale < 1);
    canvas.style.width = (canvas.width * scale) / density + 'px';
    canvas.style.height = (canvas.height * scale) / density + 'px';
  }

  function Fit() {
    FitTerminal();
    FitCanvas();
  }
  window.addEventListener('resize', Fit);

  // --- The largest picture ----------------------------------------------

  // The most pixels that the canvas is given: 4096 x 4096, as many as
  // Safari on iOS lets one canvas have, the fewest of today's browsers.
  // The page then holds some 0.35 GB more than without a picture in
  // Chromium, exploring included, where 8192 x 8192 took 1.3 GB, and 2 GB
  // while exploring.
  const MostPixels = 4096 * 4096;  // the note in start() says it in words

  // The size a picture of width x height is drawn at: as asked, or, where
  // that is more than MostPixels, the largest of its shape that is not.
  function HeldSize(width, height) {
    if (width * height <= MostPixels) return [width, height];
    const shrink = Math.sqrt(MostPixels / (width * height));
    let w = Math.floor(width * shrink);
    let h = Math.floor(height * shrink);
    while (w * h > MostPixels) {
      if (w * height > h * width) --w;
      else --h;
    }
    return [w, h];
  }

  // --- The program ------------------------------------------------------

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
  const NoPicture = canvas.getAttribute('aria-label');

  // The framebuffer's pixels as the canvas takes them, made once for each
  // size: a picture while exploring reuses it.
  let image = null;
  const LittleEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;
  const Rgba = (colour) => {
    const [r, g, b] = [colour >> 16, (colour >> 8) & 255, colour & 255];
    return (LittleEndian ? (255 << 24) | (b << 16) | (g << 8) | r : (r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
  };

  // What the program's terminal layer and display driver call (io_web.cpp,
  // terminal_web.cpp, drivers/browser), for one run.
  function PageCalls(session, explore) {
    let shown = false;  // a picture of this run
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
          const [w, h] = HeldSize(width, height);
          canvas.width = w;
          canvas.height = h;
          image = null;
          note.hidden = w === width && h === height;
          note.textContent = note.hidden ? '' : `The picture is drawn at ${w} x ${h} pixels, the largest of its ` +
            `shape that this page draws (4096 x 4096 pixels' worth, which every browser's canvas holds); ` +
            `${width} x ${height} was asked for. The program on a computer writes it to a file at that size (-o).`;
          FitCanvas();
          return [w, h];
        },
        show(pixels, width, height, ground, ink, title, name, description) {
          // The picture's name where a window has its title, and in words
          // for whoever cannot see it.
          pictureTitle = title || PageTitle;
          document.title = pictureTitle;
          canvas.setAttribute('aria-label', name || 'The picture the program draws');
          pictureWords.textContent = description;
          statusLine.textContent = '';
          if (!image || image.width !== width || image.height !== height) image = new ImageData(width, height);
          const rgba = new Uint32Array(image.data.buffer);
          const [off, on] = [Rgba(ground), Rgba(ink)];
          for (let i = 0; i < pixels.length; ++i) rgba[i] = pixels[i] ? on : off;
          // Read back for the saved picture: kept where reading is cheap.
          const context = canvas.getContext('2d', { willReadFrequently: true });
          context.putImageData(image, 0, 0);
          save.hidden = false;
          ShowButtons(explore ? 'explore' : 'ending');
          // Below the terminal, the first picture is brought into sight.
          if (!shown && !SideBySide()) canvas.scrollIntoView({ block: 'nearest' });
          shown = true;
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

  // main(argc, argv) of a new instance, each argument a Uint8Array; a
  // promise of its exit code.
  function CallMain(program, args) {
    const argv = program._malloc(4 * (args.length + 1));
    args.forEach((arg, i) => {
      const at = program._malloc(arg.length + 1);
      program.HEAPU8.set(arg, at);
      program.HEAPU8[at + arg.length] = 0;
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
    ShowButtons(null);
  }

  function Failed(error) {
    statusLine.textContent = 'The program could not run: ' + (error && error.message ? error.message : error);
    again.hidden = false;
    ShowButtons(null);
  }

  let session = null;  // the run that the keys go to
  let next = null;     // what starts once the run going on has ended
  // The solid's file that the user opened: its name and its bytes.
  let opened = null;

  // --solid for the opened file: its name, which names a file to the
  // program when it has a '/' or a '.' in it, else as ./NAME.
  function SolidArguments() {
    if (!opened) return [];
    return [encoder.encode('--solid'), encoder.encode(/[/.]/.test(opened.name) ? opened.name : './' + opened.name)];
  }

  async function Run() {
    again.hidden = true;
    save.hidden = true;
    note.hidden = true;
    statusLine.textContent = '';
    document.title = PageTitle;
    canvas.setAttribute('aria-label', NoPicture);
    pictureWords.textContent = '';
    term.reset();
    // Backspace at the start of a row goes back to the end of the row
    // before, so that a line that wrapped is erased as it was typed.
    term.write('\x1b[?45h');
    if (Typing) term.focus();
    const { args, explore } = AddressArguments(location.search);
    args.push(...SolidArguments());
    let program = null;
    let finished = false;
    const finish = (code) => {
      if (finished) return;
      finished = true;
      thisSession.live = false;
      Ended(code);
      const then = next;
      next = null;
      if (then) then();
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
    ShowButtons('answers');
    const instance = await Projections({
      instantiateWasm(imports, done) {
        Compiled()
          .then((module) => WebAssembly.instantiate(module, imports).then((made) => done(made, module)))
          .catch(Failed);
        return {};
      },
      ...PageCalls(thisSession, explore),
      files: opened ? { [decoder.decode(SolidArguments()[1])]: opened.bytes } : {},
    });
    if (finished) return;
    program = instance;
    let code;
    try {
      code = await CallMain(program, [encoder.encode('projections'), ...args]);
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
  // A button types what its key sends, as if typed where the keys go.
  for (const panel of [answers, keyList]) {
    panel.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-sends]');
      if (button && session) session.type(button.dataset.sends);
    });
  }
  // The PNG is made when it is asked for: a large picture takes a while.
  save.addEventListener('click', () => {
    save.href = canvas.toDataURL('image/png');
  });
  function Start() {
    Run().catch(Failed);
  }
  again.addEventListener('click', Start);

  // A solid's file, from the chooser or dropped on the page: the program
  // starts again on it.
  async function OpenSolid(file) {
    opened = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
    // The run going on is broken off as Ctrl-C would, without its ^C: one
    // that waits ends at once, and one not yet started when its module is
    // made; either way its end (finish, in Run) starts the next run.
    if (session && session.live) {
      next = Start;
      session.live = false;
      session.onBreak();
    } else {
      Start();
    }
  }
  open.addEventListener('click', () => solidFile.click());
  solidFile.addEventListener('change', () => {
    if (solidFile.files.length > 0) OpenSolid(solidFile.files[0]).catch(Failed);
    solidFile.value = '';
  });
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer && [...event.dataTransfer.types].includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', (event) => {
    const files = event.dataTransfer ? event.dataTransfer.files : [];
    if (files.length === 0) return;
    event.preventDefault();
    OpenSolid(files[0]).catch(Failed);
  });
  Fit();
  Start();
})();
