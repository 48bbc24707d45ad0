// The dialogue typed into the page in headless Chromium, and the canvas
// held pixel for pixel against the native program's in-memory picture of
// the same answers; then a key ends the program.
//
//   node tests/web_pictures_test.mjs --site build/web --picture-dump build/picture_dump
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  Arguments, AwaitMenu, AwaitPicture, AwaitStatus, AwaitTerminal, CanvasPicture, Difference, MemoryPicture,
  OpenPage, Phone, SiteAndBrowser, Tap, TerminalText, TypeKeys,
} from './web_harness.mjs';

const args = Arguments();
const shared = SiteAndBrowser(args.site);

// typed: the keys ("\b" Backspace); read: what the program reads of them;
// shows: lines the terminal shows on the way, and erased: what it no longer
// shows; key: the key that ends it.
const Cases = [
  { name: 'isometric', typed: '1\n', read: '1\n', key: 'q' },
  { name: 'cavalier by 258, taken modulo 256', typed: '258\n', read: '258\n', key: 'Enter' },
  { name: 'cabinet, the rest of the line dropped', typed: '3 x\n', read: '3 x\n', key: 'Escape' },
  { name: 'central from a centre typed over two lines', typed: '4\n150\n150 120\n', read: '4\n150\n150 120\n', key: ' ' },
  { name: 'the menu again after 0, 5 and 256', typed: '0\n5\n256\n1\n', read: '0\n5\n256\n1\n', key: 'a' },
  { name: 'an answer mended with Backspace', typed: '5\b2\n', read: '2\n', key: 'x' },
  {
    name: 'a centre mended with Backspace back across the end of a row',
    typed: '4\n150 150 120' + '0'.repeat(40) + '\b'.repeat(40) + '\n',
    read: '4\n150 150 120\n',
    shows: ['Central     4\n4\nEnter coordinates of the centre of designing: 150 150 120'],
    erased: '1200',
    key: 'z',
  },
  {
    name: 'a refused centre asked again',
    typed: '4\n0 0 0\n10 20 30\n',
    read: '4\n10 20 30\n',
    shows: ['Enter coordinates of the centre of designing: 0 0 0', 'Please enter another centre.',
      'Enter coordinates of the centre of designing: 10 20 30'],
    key: 'ArrowUp',
  },
];

for (const c of Cases) {
  test(c.name, async () => {
    const { page, problems } = await OpenPage(shared.browser);
    await page.goto(shared.site.url);
    await AwaitMenu(page);
    await TypeKeys(page, c.typed);
    await AwaitPicture(page);
    // The terminal shows what it was given by its next frame, which may come
    // after the picture's.
    const text = await AwaitTerminal(page, (shown) => (c.shows || []).every((line) => shown.includes(line)),
      (c.shows || []).join(', '));
    if (c.erased) assert.ok(!text.includes(c.erased), `nothing left of what was erased:\n${text}`);
    assert.equal(Difference(MemoryPicture(args['picture-dump'], c.read), await CanvasPicture(page)), '');
    assert.equal(await page.$eval('#status', (element) => element.textContent), '', 'no end before the key');
    await page.keyboard.press(c.key);
    assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.deepEqual(problems, []);
    await page.close();
  });
}

// The same answers tapped on a phone's buttons: a menu button types its
// digit and Enter, the keypad its key; then the one button of the picture
// ends the program as a key does.
const Taps = [
  { name: 'the isometric view tapped', taps: ['1 Isometric'], read: '1\n', echo: 'Central     4\n1' },
  {
    name: 'a centre tapped on the keypad',
    taps: ['4 Central', '1', '5', '0', 'Space', '1', '5', '0', 'Space', '1', '2', '0', 'Enter'],
    read: '4\n150 150 120\n',
    echo: 'Enter coordinates of the centre of designing: 150 150 120',
  },
  {
    name: 'a centre with a minus, a point and a key erased',
    taps: ['4 Central', 'Minus', '1', '0', 'Point', '5', 'Space', '2', '0', 'Space', '3', '9', 'Backspace', '0',
      'Enter'],
    read: '4\n-10.5 20 30\n',
    echo: 'Enter coordinates of the centre of designing: -10.5 20 30',
  },
];

for (const c of Taps) {
  test(c.name, async () => {
    const { page, problems } = await OpenPage(shared.browser, Phone);
    await page.goto(shared.site.url);
    await AwaitMenu(page);
    await Tap(page, c.taps);
    await AwaitPicture(page);
    await AwaitTerminal(page, (text) => text.endsWith(c.echo), 'the answer echoed');
    assert.equal(Difference(MemoryPicture(args['picture-dump'], c.read), await CanvasPicture(page)), '');
    await Tap(page, ['Enter']);
    assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
    assert.deepEqual(problems, []);
    await page.close();
  });
}

test('the picture waits for its key, and a key on the canvas ends it', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  await page.goto(shared.site.url);
  await AwaitMenu(page);
  await TypeKeys(page, '2\n');
  await AwaitPicture(page);
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await page.$eval('#again', (element) => element.hidden), true, 'still running');
  await page.click('#picture');
  await page.keyboard.press('k');
  assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
  assert.deepEqual(problems, []);
  await page.close();
});

test('the menu may be answered on the canvas too, echoed in the terminal', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  await page.goto(shared.site.url);
  await AwaitMenu(page);
  await page.focus('#picture');
  await TypeKeys(page, '3\n');
  await AwaitPicture(page);
  await AwaitTerminal(page, (text) => text.endsWith('Central     4\n3'), 'the answer echoed');
  assert.equal(Difference(MemoryPicture(args['picture-dump'], '3\n'), await CanvasPicture(page)), '');
  await page.keyboard.press('Enter');
  assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
  assert.deepEqual(problems, []);
  await page.close();
});
