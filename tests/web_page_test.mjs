// The page around the program in headless Chromium: what it loads, where
// the keys go, how the canvas is shown, running again without the network,
// saving the picture, and a browser without WebAssembly.
//
//   node tests/web_page_test.mjs --site build/web --picture-dump build/picture_dump
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import {
  Arguments, AwaitMenu, AwaitPicture, AwaitStatus, CanvasPicture, ContentSecurityPolicy, DecodedPng, Difference,
  MemoryPicture, OpenPage, Patience, Phone, SiteAndBrowser, TypeKeys,
} from './web_harness.mjs';

const args = Arguments();
const shared = SiteAndBrowser(args.site);

test('the site is the page and the files it loads, nothing else', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  shared.site.requests.length = 0;
  await page.goto(shared.site.url + 'index.html');
  await AwaitMenu(page);
  await TypeKeys(page, '1\n');
  await AwaitPicture(page);
  const asked = new Set(shared.site.requests.map((name) => name.replace(/^\//, '')));
  assert.deepEqual([...asked].sort(), readdirSync(args.site).sort());
  assert.deepEqual(problems, []);
  await page.close();
});

// Every test's server sends the policy (web_harness.mjs), and any breach of
// it is a console error that a test fails on; here the policy is seen in
// force, on a run that reaches the picture.
test('the page runs under a content security policy without inline script or eval', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  const response = await page.goto(shared.site.url);
  assert.equal(response.headers()['content-security-policy'], ContentSecurityPolicy);
  await AwaitMenu(page);
  await TypeKeys(page, '4\n150 150 120\n');
  await AwaitPicture(page);
  assert.equal(Difference(MemoryPicture(args['picture-dump'], '4\n150 150 120\n'), await CanvasPicture(page)), '');
  assert.deepEqual(problems, []);
  // An inline script, as a page's own would be, is refused, and so is a
  // string run as code.
  const refused = await page.evaluate(() => new Promise((resolve) => {
    const seen = [];
    setTimeout(() => resolve({ seen, ran: window.inlineRan === true || window.stringRan === true }), 5000);
    document.addEventListener('securitypolicyviolation', (event) => {
      seen.push(event.effectiveDirective);
      if (seen.length === 2) resolve({ seen, ran: window.inlineRan === true || window.stringRan === true });
    });
    const script = document.createElement('script');
    script.textContent = 'window.inlineRan = true;';
    document.head.append(script);
    setTimeout('window.stringRan = true;');  // eslint-disable-line no-implied-eval
  }));
  assert.deepEqual({ ...refused, seen: refused.seen.sort() }, { seen: ['script-src', 'script-src-elem'], ran: false });
  assert.equal(problems.length, 2, problems.join('\n'));
  await page.close();
});

test('the terminal has the focus from the start, and keeps it when the picture comes', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  await page.goto(shared.site.url);
  await AwaitMenu(page);
  const inTerminal = () => page.evaluate(() => document.getElementById('terminal').contains(document.activeElement));
  assert.equal(await inTerminal(), true);
  await TypeKeys(page, '2\n');
  await AwaitPicture(page);
  assert.equal(await inTerminal(), true);
  assert.deepEqual(problems, []);
  await page.close();
});

// Where the focus is: the terminal, or the focused element's name.
const Focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  if (element.closest('#terminal')) return 'terminal';
  return element.getAttribute('aria-label') || element.textContent.trim() || element.tagName;
});

// Tab and Shift-Tab are the page's, never the program's: from the terminal
// they go on to the buttons, the canvas and the link, and back, while the
// program waits for its line, and then for the key that ends it.
test('Tab moves the focus out of the terminal and on through the page', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  await page.goto(shared.site.url);
  await AwaitMenu(page);
  await page.keyboard.type('3');
  await page.keyboard.press('Tab');
  assert.equal(await Focused(page), '1 Isometric');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal(await Focused(page), 'terminal');
  await page.keyboard.press('Enter');
  await AwaitPicture(page);
  assert.equal(Difference(MemoryPicture(args['picture-dump'], '3\n'), await CanvasPicture(page)), '');
  const order = ['terminal'];
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Tab');
    order.push(await Focused(page));
  }
  // The canvas by the name of the picture it shows.
  assert.deepEqual(order, ['terminal', 'Enter', 'cabinet view of the block', 'Save picture']);
  await page.keyboard.down('Shift');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal(await Focused(page), 'terminal');
  // None of it was a key for the picture's wait.
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await page.$eval('#status', (element) => element.textContent), '');
  await page.keyboard.press('x');
  assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
  assert.deepEqual(problems, []);
  await page.close();
});

// The canvas shows each of its pixels as a whole square of screen pixels.
for (const density of [1, 2, 3]) {
  test(`the canvas is the framebuffer's size, shown crisp at a density of ${density}`, async () => {
    const { page, problems } = await OpenPage(shared.browser, { width: 1600, height: 1000, deviceScaleFactor: density });
    await page.goto(shared.site.url);
    await AwaitMenu(page);
    await TypeKeys(page, '1\n');
    await AwaitPicture(page);
    const shown = await page.$eval('#picture', (canvas) => ({
      width: canvas.width,
      height: canvas.height,
      cssWidth: canvas.getBoundingClientRect().width,
      cssHeight: canvas.getBoundingClientRect().height,
      rendering: getComputedStyle(canvas).imageRendering,
    }));
    assert.equal(shown.width, 640);
    assert.equal(shown.height, 480);
    assert.equal(shown.rendering, 'pixelated');
    const scale = (shown.cssWidth * density) / shown.width;
    assert.ok(Number.isInteger(scale) && scale >= 1, `${scale} screen pixels a pixel`);
    assert.equal((shown.cssHeight * density) / shown.height, scale);
    assert.deepEqual(problems, []);
    await page.close();
  });
}

// Side by side from 1200 pixels wide, the picture in sight without
// scrolling on a laptop's 1366 x 768; one above the other below that, and
// nothing wider than a phone's screen.
const Layouts = [
  { name: 'a laptop', viewport: { width: 1366, height: 768, deviceScaleFactor: 1 }, sideBySide: true, whole: true },
  { name: 'the narrowest side by side', viewport: { width: 1200, height: 800, deviceScaleFactor: 1 }, sideBySide: true },
  { name: 'one pixel narrower', viewport: { width: 1199, height: 800, deviceScaleFactor: 1 }, sideBySide: false },
  { name: 'a phone', viewport: Phone, sideBySide: false },
];

for (const layout of Layouts) {
  test(`the layout on ${layout.name} (${layout.viewport.width} x ${layout.viewport.height})`, async () => {
    const { page, problems } = await OpenPage(shared.browser, layout.viewport);
    await page.goto(shared.site.url + 'index.html?view=2');
    await AwaitPicture(page);
    const box = (selector) => page.$eval(selector, (element) => {
      const { left, top, right, bottom, width, height } = element.getBoundingClientRect();
      return { left, top: top + window.scrollY, right, bottom: bottom + window.scrollY, width, height };
    });
    const [canvas, terminal] = [await box('#picture'), await box('#terminal')];
    const { width, height } = layout.viewport;
    const sideways = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
    assert.deepEqual(sideways, [width, width], 'no sideways scrolling');
    assert.ok(canvas.left >= 0 && canvas.right <= width && terminal.left >= 0 && terminal.right <= width,
      JSON.stringify({ canvas, terminal }));
    if (layout.sideBySide) {
      assert.ok(canvas.left >= terminal.right && canvas.top === terminal.top, JSON.stringify({ canvas, terminal }));
      // In sight as the page opens, without scrolling.
      assert.ok(canvas.top >= 0 && canvas.bottom <= height, JSON.stringify(canvas));
    } else {
      assert.ok(canvas.top >= terminal.bottom, JSON.stringify({ canvas, terminal }));
    }
    // The laptop has the room for the picture at its own size.
    if (layout.whole) assert.deepEqual([canvas.width, canvas.height], [640, 480]);
    assert.equal(Difference(MemoryPicture(args['picture-dump'], '2\n'), await CanvasPicture(page)), '');
    assert.deepEqual(problems, []);
    await page.close();
  });
}

test('"Run again" runs the program anew in the same page, without the network', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  await page.goto(shared.site.url);
  await AwaitMenu(page);
  await TypeKeys(page, '1\n');
  await AwaitPicture(page);
  await page.keyboard.press('q');
  await AwaitStatus(page);
  assert.equal(await page.$eval('#again', (element) => element.hidden), false);
  await page.evaluate(() => { window.samePage = true; });
  await page.setOfflineMode(true);
  const requestsBefore = shared.site.requests.length;
  for (const [typed, read] of [['4\n150 150 120\n', '4\n150 150 120\n'], ['3\n', '3\n']]) {
    await page.click('#again');
    await AwaitMenu(page);
    assert.equal(await page.$eval('#status', (element) => element.textContent), '');
    assert.equal(await page.$eval('#again', (element) => element.hidden), true);
    await TypeKeys(page, typed);
    await AwaitPicture(page);
    assert.equal(Difference(MemoryPicture(args['picture-dump'], read), await CanvasPicture(page)), '');
    await page.keyboard.press('Enter');
    assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
  }
  assert.equal(await page.evaluate(() => window.samePage), true, 'the page was not loaded again');
  assert.equal(shared.site.requests.length, requestsBefore, 'no request while running again');
  assert.deepEqual(problems, []);
  await page.close();
});

test('"Save picture" downloads the picture as projections.png', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  const folder = mkdtempSync(path.join(os.tmpdir(), 'projections-download-'));
  try {
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    await page.goto(shared.site.url);
    await AwaitMenu(page);
    await TypeKeys(page, '4\n10 20 30\n');
    await AwaitPicture(page);
    await page.click('#save');
    const file = path.join(folder, 'projections.png');
    for (let waited = 0; !existsSync(file); waited += 50) {
      assert.ok(waited < Patience, 'no download');
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    const png = readFileSync(file);
    assert.equal(png.subarray(0, 8).toString('hex'), '89504e470d0a1a0a', 'a PNG signature');
    // The browser's own PNG decoder reads the file back.
    const decoded = await DecodedPng(page, png);
    assert.equal(Difference(MemoryPicture(args['picture-dump'], '4\n10 20 30\n'), decoded), '');
    assert.equal(await page.$eval('#status', (element) => element.textContent), '', 'still running');
    assert.deepEqual(problems, []);
  } finally {
    rmSync(folder, { recursive: true, force: true });
    await page.close();
  }
});

// A page opened as a file cannot fetch its program: it says how to serve
// it, naming its folder as the program's messages name what they are
// given, each control character and each byte that is no UTF-8 in octal.
test('the page opened from a file says how to serve it', async () => {
  // site-ESC[31m-\-é-U+009B-0xFF, and the same as the page should quote it.
  const name = Buffer.concat([Buffer.from('site-\x1b[31m-\\-é-'), Buffer.from([0xc2, 0x9b, 0x2d, 0xff])]);
  const quoted = String.raw`site-\033[31m-\\-é-\302\233-\377`;
  const top = mkdtempSync(path.join(os.tmpdir(), 'projections-file-'));
  const folder = Buffer.concat([Buffer.from(top + '/'), name]);
  const { page, problems } = await OpenPage(shared.browser);
  try {
    mkdirSync(folder);
    for (const file of readdirSync(args.site)) {
      copyFileSync(path.join(args.site, file), Buffer.concat([folder, Buffer.from('/' + file)]));
    }
    const escaped = (byte) => '%' + byte.toString(16).toUpperCase().padStart(2, '0');
    const plain = (byte) => byte < 0x80 && /[A-Za-z0-9/._-]/.test(String.fromCharCode(byte));
    const address = 'file://' + [...folder].map((byte) => (plain(byte) ? String.fromCharCode(byte) : escaped(byte)))
      .join('') + '/index.html';
    await page.goto(address);
    await page.waitForFunction(() => /web server/.test(document.getElementById('status').textContent),
      { timeout: Patience });
    const status = await page.$eval('#status', (element) => element.textContent);
    assert.ok(status.includes(`Serve its folder, ${top}/${quoted}, for instance with "python3 -m http.server"`), status);
    assert.ok(status.includes('http://localhost:8000/'), status);
    assert.ok(!/[\x00-\x1f\x7f-\x9f]/.test(status), 'no control character');
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
    rmSync(top, { recursive: true, force: true });
  }
});

test('a browser without WebAssembly gets a sentence saying so', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await page.goto(shared.site.url);
  await page.waitForFunction(() => /WebAssembly/.test(document.getElementById('status').textContent));
  assert.equal(await page.$eval('#status', (element) => element.textContent),
    'This page runs the program as WebAssembly, which this browser does not support.');
  assert.deepEqual(problems, []);
  await page.close();
});
