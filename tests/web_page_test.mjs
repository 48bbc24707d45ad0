// The page around the program in headless Chromium: what it loads, where
// the keys go, how the canvas is shown, running again without the network,
// saving the picture, and a browser without WebAssembly.
//
//   node tests/web_page_test.mjs --site build/web --picture-dump build/picture_dump
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import {
  Arguments, AwaitMenu, AwaitPicture, AwaitStatus, CanvasPicture, ContentSecurityPolicy, DecodedPng, Difference,
  MemoryPicture, OpenPage, Patience, SiteAndBrowser, TypeKeys,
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
