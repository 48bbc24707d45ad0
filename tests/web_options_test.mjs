// The command line's options from the page's address, as a course page
// would link a prepared picture: the canvas against the native in-memory
// picture of the same choice and against the native program's PNG of the
// same options, and a careless address answered with the command line's
// own error text in the page's terminal.
//
//   node tests/web_options_test.mjs --site build/web --picture-dump build/picture_dump --program build/projections
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import {
  Arguments, AwaitPicture, AwaitStatus, AwaitTerminal, CanvasPicture, DecodedPng, Difference, MemoryPicture,
  OpenPage, SiteAndBrowser, TerminalText, TypeKeys,
} from './web_harness.mjs';

const args = Arguments();
const shared = SiteAndBrowser(args.site);

const Swapped = (picture) => ({ ...picture, pixels: picture.pixels.replace(/[01]/g, (p) => (p === '0' ? '1' : '0')) });
const Prompt = 'Enter coordinates of the centre of designing: ';

// typed: what is typed at the question `asks`; read: the dialogue that
// gives the same picture; shows: the terminal's text at the picture; size:
// the picture's; invert: its colours swapped.
const Pictures = [
  { query: 'view=central&centre=150,150,120', read: '4\n150 150 120\n', shows: '' },
  { query: 'view=cavalier', read: '2\n', shows: '' },
  { query: 'view=4', asks: Prompt, typed: '10 20 30\n', read: '4\n10 20 30\n', shows: Prompt + '10 20 30' },
  { query: 'view=1&invert', read: '1\n', invert: true, shows: '' },
  { query: 'size=800x600&view=cabinet', read: '3\n', size: [800, 600], shows: '' },
  // More memory than the program starts with.
  { query: 'view=1&size=4096x4096&invert', read: '1\n', size: [4096, 4096], invert: true, shows: '' },
  // More pixels than the page draws (4096 x 4096): the largest picture of
  // the same shape that it does, and a word on the page. 8192 x 4096 has
  // twice as many: each side over the square root of 2, rounded down.
  { query: 'view=1&size=8192x8192', read: '1\n', size: [4096, 4096], shows: '', capped: '8192 x 8192' },
  { query: 'view=3&size=8192x4096', read: '3\n', size: [5792, 2896], shows: '', capped: '8192 x 4096' },
  { query: 'invert', asks: 'Central     4', typed: '4\n-150 -150 120\n', read: '4\n-150 -150 120\n', invert: true },
];

for (const c of Pictures) {
  test(`?${c.query}`, async () => {
    const { page, problems } = await OpenPage(shared.browser);
    await page.goto(`${shared.site.url}index.html?${c.query}`);
    if (c.typed) {
      await AwaitTerminal(page, (text) => text.endsWith(c.asks.trimEnd()), 'the question');
      await TypeKeys(page, c.typed);
    }
    await AwaitPicture(page);
    if (c.shows !== undefined) assert.equal(await TerminalText(page), c.shows, 'what the terminal shows');
    const [width, height] = c.size ?? [640, 480];
    const expected = MemoryPicture(args['picture-dump'], c.read, width, height);
    assert.equal(Difference(c.invert ? Swapped(expected) : expected, await CanvasPicture(page)), '');
    const note = await page.$eval('#note', (element) => (element.hidden ? '' : element.textContent));
    if (c.capped) {
      assert.ok(note.includes(`drawn at ${width} x ${height} pixels`) && note.includes(`${c.capped} was asked for`), note);
    } else {
      assert.equal(note, '');
    }
    // However large, the picture is fitted to the page's width.
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), true);
    await page.keyboard.press('Enter');
    assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
    assert.deepEqual(problems, []);
    await page.close();
  });
}

// The same options on the native program's command line, with -o: its PNG
// is the canvas, pixel for pixel.
const Files = [
  'view=isometric',
  'view=central&centre=100,-50,20&invert',
  'size=300x200&view=cabinet',
  'view=isometric&hidden=dashed',
  'view=central&centre=150,150,120&hidden=hide',
  'view=dimetric',
  'oblique=30,0.5&hidden=dashed',
  'oblique=30,0.5',
  'centre=100,60,140&construction',
];

for (const query of Files) {
  test(`?${query} is the native program's PNG`, async () => {
    const folder = mkdtempSync(path.join(os.tmpdir(), 'projections-png-'));
    const { page, problems } = await OpenPage(shared.browser);
    try {
      const file = path.join(folder, 'picture.png');
      const options = [...new URLSearchParams(query)].map(([name, value]) => `--${name}${value ? '=' + value : ''}`);
      execFileSync(args.program, [...options, '-o', file]);
      await page.goto(`${shared.site.url}index.html?${query}`);
      await AwaitPicture(page);
      assert.equal(Difference(await DecodedPng(page, readFileSync(file)), await CanvasPicture(page)), '');
      assert.deepEqual(problems, []);
    } finally {
      rmSync(folder, { recursive: true, force: true });
      await page.close();
    }
  });
}

// The error text of the command line: its first line names the option or
// the value that is wrong.
const Careless = [
  { query: 'view=7', names: "'7'" },
  { query: 'centre=1,2', names: "'1,2'" },
  { query: 'centre=10,20,0', names: "'10,20,0'" },
  { query: 'size=100x100', names: "'100x100'" },
  { query: 'colour=red', names: 'colour' },
  { query: 'view=2&centre=1,2,3', names: '--centre' },
  { query: 'hidden=dotted', names: "'dotted'" },
  // An option with nothing after its = has an empty value, which no option
  // takes: never the option alone, nor the next option taken for its value.
  { query: 'view=', names: "invalid view ''" },
  { query: 'view=&explore', names: "invalid view ''" },
  { query: 'centre=&view=1', names: "invalid centre ''" },
  { query: 'invert=', names: "'--invert' takes no value" },
  { query: 'o=', names: "'--output' needs a file name" },
  // The address's bytes reach the program as they are, and its messages
  // quote them as they quote any argument: control characters and bytes
  // that are no UTF-8 in octal, a backslash doubled.
  { query: 'size=%1B%5B31m', names: String.raw`invalid size '\033[31m'` },
  { query: '%1B%5D0;X%07', names: String.raw`'--\033]0;X\007'` },
  { query: 'size=%FF%C2%9B%5C', names: String.raw`invalid size '\377\302\233\\'` },
  { query: 'size=caf%C3%A9+au+lait', names: "invalid size 'café au lait'" },
  { query: 'oblique=45,5', names: "'45,5'" },
  { query: 'oblique=180,1', names: "'180,1'" },
  { query: 'view=1&construction', names: '--construction' },
];

for (const c of Careless) {
  test(`?${c.query} is refused with the command line's words`, async () => {
    const { page, problems } = await OpenPage(shared.browser);
    await page.goto(`${shared.site.url}index.html?${c.query}`);
    assert.equal(await AwaitStatus(page), 'The program ended with exit code 2.');
    const [first, second, ...rest] = (await TerminalText(page)).split('\n');
    assert.match(first, /^projections: /);
    assert.ok(first.includes(c.names), first);
    assert.equal(second, "Try 'projections --help'.");
    assert.deepEqual(rest, []);
    assert.equal(await page.$eval('#save', (element) => element.hidden), true, 'no picture');
    assert.deepEqual(problems, []);
    await page.close();
  });
}

// A page has no file and no other display for the picture.
for (const query of ['view=1&display=window', 'view=2&output=picture.png']) {
  test(`?${query} ends with a graphics error`, async () => {
    const { page, problems } = await OpenPage(shared.browser);
    await page.goto(`${shared.site.url}index.html?${query}`);
    assert.equal(await AwaitStatus(page), 'The program ended with exit code 1.');
    assert.equal(await TerminalText(page), 'projections: no such graphics driver');
    assert.deepEqual(problems, []);
    await page.close();
  });
}

for (const query of ['help', 'h']) {
  test(`?${query} shows the usage and ends with 0`, async () => {
    const { page, problems } = await OpenPage(shared.browser);
    await page.goto(`${shared.site.url}index.html?${query}`);
    assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
    // Its end; the start has scrolled out of the terminal's 24 rows.
    const text = await TerminalText(page);
    assert.ok(text.includes('  -V, --version      show the version and exit\n'), text);
    assert.ok(text.includes('in the dialogue, or the end of its\ninput; 255 after Ctrl-C.\n'), text);
    assert.ok(text.endsWith('Report bugs to: <https://projections.invalid/bugs>'), text);
    assert.deepEqual(problems, []);
    await page.close();
  });
}
