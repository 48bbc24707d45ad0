// The floor of the web page's start-up (bench/web_bench.mjs): the page's
// terminal made as page.js makes it, with the menu written into it at
// once, and no program.
'use strict';

(() => {
  const term = new Terminal({ cols: 80, rows: 24, convertEol: true, screenReaderMode: true, cursorBlink: false });
  term.open(document.getElementById('terminal'));
  term.focus();
  document.getElementById('status').textContent = '';
  term.write('\x1b[H\x1b[2JChoose one from items:\nIzometrical 1\nKavale      2\nKabine      3\nCentral     4\n');
})();
