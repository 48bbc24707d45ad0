// Solids in the web page: a bundled one from the address (?solid=NAME), a
// file opened with the page's button or dropped on the page, each drawn as
// the native program draws it to a PNG; a file that cannot be read, and a
// name of no bundled solid, answered in the program's own words.
//
//   node tests/web_solids_test.mjs --site build/web --picture-dump build/picture_dump --program build/projections
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';

import {
  Arguments, AwaitPicture, AwaitStatus, AwaitTerminal, CanvasPicture, DecodedPng, Difference, OpenPage,
  SiteAndBrowser, TerminalText,
} from './web_harness.mjs';

const args = Arguments();
const shared = SiteAndBrowser(args.site);

// A house of the shelf's shape in an OBJ file of the user's, and one whose
// face names a vertex that it does not have.
const House = 'v 0 0 0\nv 60 0 0\nv 60 40 0\nv 30 60 0\nv 0 40 0\n' +
  'v 0 0 80\nv 60 0 80\nv 60 40 80\nv 30 60 80\nv 0 40 80\n' +
  'f 1 2 3 4 5\nf 6 7 8 9 10\nf 1 2 7 6\nf 2 3 8 7\nf 3 4 9 8\nf 4 5 10 9\nf 5 1 6 10\n';
const Broken = 'v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n';

// The native program's PNG for `options`, in the digits of CanvasPicture.
async function NativePicture(page, options) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'projections-solid-'));
  try {
    const file = path.join(folder, 'picture.png');
    execFileSync(args.program, [...options, '-o', file], { cwd: folder });
    return await DecodedPng(page, readFileSync(file));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The files given to the page's file chooser. The browser reads a chosen
// file when the page asks for its bytes, after the choice, so they stay
// until every test has ended.
const chosenFolder = mkdtempSync(path.join(os.tmpdir(), 'projections-chosen-'));
after(() => rmSync(chosenFolder, { recursive: true, force: true }));
let chosenFiles = 0;

// `text` as a file the page is given under `name`: through the button's
// file chooser, or dropped on the page.
async function GiveFile(page, how, name, text) {
  if (how === 'chosen') {
    const folder = path.join(chosenFolder, String(++chosenFiles));
    mkdirSync(folder);
    const file = path.join(folder, name);
    writeFileSync(file, text);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
    await chooser.accept([file]);
    return;
  }
  await page.evaluate((fileName, bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], fileName));
    document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, name, text);
}

for (const query of ['solid=cube&view=isometric', 'solid=steps&view=cabinet&hidden=dashed']) {
  test(`?${query} is the native program's PNG`, async () => {
    const { page, problems } = await OpenPage(shared.browser);
    const options = [...new URLSearchParams(query)].map(([name, value]) => `--${name}=${value}`);
    await page.goto(`${shared.site.url}index.html?${query}`);
    await AwaitPicture(page);
    assert.equal(Difference(await NativePicture(page, options), await CanvasPicture(page)), '');
    assert.deepEqual(problems, []);
    await page.close();
  });
}

for (const how of ['chosen', 'dropped']) {
  test(`a solid's file ${how} is drawn as the native program draws the file`, async () => {
    const { page, problems } = await OpenPage(shared.browser);
    // While the menu waits, the file breaks the run off and starts anew on
    // it; the address's options stay.
    await page.goto(`${shared.site.url}index.html?view=cavalier&hidden=dashed`);
    await AwaitPicture(page);
    await GiveFile(page, how, 'my house.obj', House);
    await page.waitForFunction(
      () => document.getElementById('picture').getAttribute('aria-label').includes('the solid in my house.obj'),
      { timeout: 20000 });
    const folder = mkdtempSync(path.join(os.tmpdir(), 'projections-house-'));
    writeFileSync(path.join(folder, 'my house.obj'), House);
    const expected = await NativePicture(page, ['--view=cavalier', '--hidden=dashed', '--solid', path.join(folder, 'my house.obj')]);
    rmSync(folder, { recursive: true, force: true });
    assert.equal(Difference(expected, await CanvasPicture(page)), '');
    // Run again draws the same file.
    await page.keyboard.press('Enter');
    assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
    await page.click('#again');
    await AwaitPicture(page);
    assert.equal(Difference(expected, await CanvasPicture(page)), '');
    assert.deepEqual(problems, []);
    await page.close();
  });
}

test('a file that cannot be read is said as the program says it', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  await page.goto(`${shared.site.url}index.html`);
  await AwaitTerminal(page, (text) => text.includes('Central     4'), 'the menu');
  await GiveFile(page, 'chosen', 'broken.obj', Broken);
  await page.waitForFunction(() => /exit code 1\./.test(document.getElementById('status').textContent), { timeout: 20000 });
  assert.equal(await TerminalText(page),
    'projections: broken.obj:4: vertex 9 is out of range: 3 vertices come before this line');
  assert.equal(await page.$eval('#save', (element) => element.hidden), true, 'no picture');
  assert.deepEqual(problems, []);
  await page.close();
});

test('?solid= names a bundled solid or a file of the page', async () => {
  const { page, problems } = await OpenPage(shared.browser);
  await page.goto(`${shared.site.url}index.html?solid=cub`);
  assert.equal(await AwaitStatus(page), 'The program ended with exit code 2.');
  assert.equal(await TerminalText(page),
    "projections: no solid named 'cub' (try --list-solids)\nTry 'projections --help'.");
  await page.goto(`${shared.site.url}index.html?solid=house.off&view=1`);
  assert.equal(await AwaitStatus(page), 'The program ended with exit code 1.');
  assert.equal(await TerminalText(page), 'projections: house.off: no such file or directory');
  await page.goto(`${shared.site.url}index.html?list-solids`);
  assert.equal(await AwaitStatus(page), 'The program ended with exit code 0.');
  assert.ok((await TerminalText(page)).startsWith('block              the L-shaped block'));
  assert.deepEqual(problems, []);
  await page.close();
});
