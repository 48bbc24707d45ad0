// The web page's sizes and start-up, against a floor page.
//
//   node bench/web_bench.mjs SITE RUNS
//
// Prints lines of "name value" for bench/run.sh:
//   - the bytes of the program's WebAssembly and JavaScript (the module and
//     the page's script; xterm.js is not counted), whole and after gzip -9;
//   - the time from navigation to the menu in the page's terminal, in
//     headless Chromium over loopback, for the page and for the floor: the
//     same page with the program replaced by a script that writes the menu
//     into xterm.js (bench/web_floor.js). RUNS loads of each, alternating,
//     after one unrecorded load of each, with the browser's cache off; the
//     medians;
//   - the time from the Enter of the answer "1" to the picture on the
//     canvas, in the same loads of the page (median).
// The menu counts as there when the terminal's rows in the DOM show its
// last line, seen by an observer that the page is given before it loads.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { Launch, Serve } from '../tests/web_harness.mjs';

const [site, runsText] = process.argv.slice(2);
const runs = Number(runsText || 10);
if (!site || !(runs > 0)) {
  console.error('usage: node bench/web_bench.mjs SITE RUNS');
  process.exit(2);
}

const ProgramFiles = ['projections.wasm', 'projections.js', 'page.js'];
let whole = 0;
let gzipped = 0;
for (const name of ProgramFiles) {
  const file = path.join(site, name);
  whole += statSync(file).size;
  gzipped += execFileSync('gzip', ['-9', '-c', file]).length;
}
console.log(`program_bytes ${whole}`);
console.log(`program_gzip_bytes ${gzipped}`);

// The floor: the page's own files, its index naming the floor's script in
// place of the program's two.
const floorSite = mkdtempSync(path.join(os.tmpdir(), 'projections-floor-'));
for (const name of readdirSync(site)) copyFileSync(path.join(site, name), path.join(floorSite, name));
copyFileSync(new URL('web_floor.js', import.meta.url), path.join(floorSite, 'floor.js'));
const index = readFileSync(path.join(site, 'index.html'), 'utf8');
const floorIndex = index.replace('<script src="projections.js" defer></script>\n', '')
  .replace('<script src="page.js" defer></script>', '<script src="floor.js" defer></script>');
if (floorIndex === index || floorIndex.includes('page.js')) throw new Error('index.html no longer names its scripts as expected');
writeFileSync(path.join(floorSite, 'index.html'), floorIndex);

function WatchForMenu() {
  new MutationObserver((changes, observer) => {
    const rows = document.querySelector('#terminal .xterm-rows');
    if (rows && rows.textContent.replace(/\u00a0/g, ' ').includes('Central     4')) {
      window.menuAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { childList: true, subtree: true, characterData: true });
}

const pageServer = await Serve(path.resolve(site));
const floorServer = await Serve(floorSite);
const browser = await Launch();

// One load: ms from navigation to the menu; with `answer`, also from the
// Enter to the picture.
async function Load(url, answer) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.evaluateOnNewDocument(WatchForMenu);
  await page.goto(url);
  await page.waitForFunction(() => window.menuAt !== undefined, { timeout: 10000 });
  const menu = await page.evaluate(() => window.menuAt);
  let picture = null;
  if (answer) {
    await page.evaluate(() => {
      const save = document.getElementById('save');
      new MutationObserver(() => { if (!save.hidden) window.pictureAt = performance.now(); })
        .observe(save, { attributes: true });
      document.addEventListener('keydown', (event) => { if (event.key === 'Enter') window.enterAt = performance.now(); }, true);
    });
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.pictureAt !== undefined, { timeout: 10000 });
    picture = await page.evaluate(() => window.pictureAt - window.enterAt);
  }
  await page.close();
  return { menu, picture };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

try {
  await Load(pageServer.url, true);
  await Load(floorServer.url, false);
  const program = [];
  const floor = [];
  const picture = [];
  for (let i = 0; i < runs; ++i) {
    const run = await Load(pageServer.url, true);
    program.push(run.menu);
    picture.push(run.picture);
    floor.push((await Load(floorServer.url, false)).menu);
  }
  console.log(`menu_ms ${median(program).toFixed(1)}`);
  console.log(`floor_menu_ms ${median(floor).toFixed(1)}`);
  console.log(`enter_to_picture_ms ${median(picture).toFixed(1)}`);
  console.log(`runs ${runs}`);
} finally {
  await browser.close();
  await pageServer.close();
  await floorServer.close();
  rmSync(floorSite, { recursive: true, force: true });
}
