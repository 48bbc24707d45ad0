// Exploring in the page (?explore): keys in the terminal or on the canvas
// change the view, move the centre and cycle the hidden edges, the canvas
// follows and the page's title names the picture, as a window's does; a
// refused move leaves the picture and says why, and so does a centre level
// with the solid while hidden edges are asked for.
//
//   node tests/web_explore_test.mjs --site build/web --picture-dump build/picture_dump --program build/projections
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import {
  Arguments, AwaitPicture, AwaitStatus, CanvasPicture, DecodedPng, Difference, MemoryPicture, OpenPage, Patience,
  SiteAndBrowser,
} from './web_harness.mjs';

const args = Arguments();
const shared = SiteAndBrowser(args.site);

async function AwaitTitle(page, words) {
  await page.waitForFunction((w) => w.every((word) => document.title.includes(word)), { timeout: Patience }, words);
}

// Each step: the key, the words the title then holds, and the dialogue
// whose picture the canvas then shows.
const Walks = [
  {
    name: 'the views by their keys, then the centre moved',
    query: 'view=1&explore',
    start: ['isometric'],
    read: '1\n',
    steps: [
      { key: '2', title: ['cavalier'], read: '2\n' },
      { key: '4', title: ['central', '(150, 150, 120)'], read: '4\n150 150 120\n' },
      { key: 'ArrowUp', title: ['central', '(150, 160, 120)'], read: '4\n150 160 120\n' },
      { key: 'ArrowLeft', title: ['central', '(140, 160, 120)'], read: '4\n140 160 120\n' },
      { key: 'PageDown', title: ['central', '(140, 160, 110)'], read: '4\n140 160 110\n' },
      { key: '3', title: ['cabinet'], read: '3\n' },
    ],
    end: 'q',
  },
  {
    name: 'a move from the menu\'s centre, on the canvas',
    query: 'explore',
    typed: ['4', '10 20 30'],
    start: ['central', '(10, 20, 30)'],
    read: '4\n10 20 30\n',
    onCanvas: true,
    steps: [
      { key: 'ArrowRight', title: ['central', '(20, 20, 30)'], read: '4\n20 20 30\n' },
      { key: 'PageUp', title: ['central', '(20, 20, 40)'], read: '4\n20 20 40\n' },
    ],
    end: 'Escape',
  },
];

for (const walk of Walks) {
  test(walk.name, async () => {
    const { page, problems } = await OpenPage(shared.browser);
    await page.goto(`${shared.site.url}index.html?${walk.query}`);
    for (const line of walk.typed || []) {
      await page.keyboard.type(line);
      await page.keyboard.press('Enter');
    }
    await AwaitPicture(page);
    await AwaitTitle(page, walk.start);
    assert.equal(Difference(MemoryPicture(args['picture-dump'], walk.read), await CanvasPicture(page)), '');
    if (walk.onCanvas) await page.focus('#picture');
    for (const step of walk.steps) {
      await page.keyboard.press(step.key);
      await AwaitTitle(page, step.title);
      assert.equal(Difference(MemoryPicture(args['picture-dump'], step.read), await CanvasPicture(page)), '', step.key);
    }
    await page.keyboard.press(walk.end);
    assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
    assert.deepEqual(problems, []);
    await page.close();
  });
}

test('a move to a centre that the block cannot be drawn from is not made, and the page says why', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  await page.goto(`${shared.site.url}index.html?explore&centre=150,150,10`);
  await AwaitPicture(page);
  await AwaitTitle(page, ['(150, 150, 10)']);
  await page.keyboard.press('PageDown');
  await page.waitForFunction(() => document.getElementById('status').textContent !== '', { timeout: Patience });
  const status = await page.$eval('#status', (element) => element.textContent);
  assert.ok(status.includes('(150, 150, 0)'), status);
  assert.ok((await page.title()).includes(status), await page.title());
  assert.equal(Difference(MemoryPicture(args['picture-dump'], '4\n150 150 10\n'), await CanvasPicture(page)), '');
  // The next picture takes the words away.
  await page.keyboard.press('PageUp');
  await AwaitTitle(page, ['(150, 150, 20)']);
  assert.equal(await page.$eval('#status', (element) => element.textContent), '');
  await page.keyboard.press('q');
  assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
  assert.deepEqual(problems, []);
  await page.close();
});

// The native program's PNG for `options`, in the digits of CanvasPicture.
async function NativePicture(page, options) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'projections-explore-'));
  try {
    const file = path.join(folder, 'picture.png');
    execFileSync(args.program, [...options, '-o', file], { stdio: 'ignore' });
    return await DecodedPng(page, readFileSync(file));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Waits until the canvas shows `expected`; the difference left when it
// does not in time.
async function AwaitCanvas(page, expected) {
  const deadline = Date.now() + Patience;
  let difference;
  do {
    difference = Difference(expected, await CanvasPicture(page));
    if (difference === '') return '';
    await new Promise((resolve) => setTimeout(resolve, 50));
  } while (Date.now() < deadline);
  return difference;
}

test('key h: the hidden edges dashed, left out, and shown again', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  await page.goto(`${shared.site.url}index.html?view=isometric&explore`);
  await AwaitPicture(page);
  assert.equal(Difference(MemoryPicture(args['picture-dump'], '1\n'), await CanvasPicture(page)), '');
  await page.focus('#picture');
  for (const mode of ['dashed', 'hide', 'show']) {
    const expected = await NativePicture(page, ['--view', 'isometric', '--hidden', mode]);
    await page.keyboard.press('h');
    assert.equal(await AwaitCanvas(page, expected), '', mode);
  }
  await page.keyboard.press('q');
  assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a centre level with the solid is said under the picture', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  await page.goto(`${shared.site.url}index.html?explore&hidden=dashed&centre=10,10,-20`);
  await AwaitPicture(page);
  const words = 'hidden edges are not shown from a centre level with the solid';
  await page.waitForFunction((w) => document.getElementById('status').textContent === w, { timeout: Patience }, words);
  assert.ok((await page.title()).includes(words), await page.title());
  assert.equal(await AwaitCanvas(page, await NativePicture(page, ['--hidden', 'dashed', '--centre', '10,10,-20'])), '');
  await page.keyboard.press('q');
  assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
  assert.deepEqual(problems, []);
  await page.close();
});
