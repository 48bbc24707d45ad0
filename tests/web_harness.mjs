// What the browser tests and the web benchmark need around the page: the
// site served on a loopback port of its own, Debian's Chromium driven
// headless through puppeteer-core (from web/node_modules), the page's
// terminal read as text, keys typed as a person types them, the canvas
// read back, and the in-memory picture of the native program to hold it
// against.
//
// Every page opened here records what would show as a problem in the
// browser's console: page errors, console errors and warnings, failed
// requests and answers of 400 or more.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before } from 'node:test';

const require = createRequire(new URL('../web/package.json', import.meta.url));
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  // make web installs only the page's own packages.
  throw new Error(`puppeteer-core is missing from web/node_modules: run make web-test-deps (${error.message})`);
}

const ContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// The policy that the page is served with, as a careful host serves it: its
// own files only, no inline script and no eval; WebAssembly compiled; the
// styles that the terminal's renderer sets on its elements allowed.
export const ContentSecurityPolicy =
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'";

// Serves the files of `folder` on 127.0.0.1, on a port the system picks,
// under ContentSecurityPolicy. `requests` lists the paths asked for, in
// order.
export async function Serve(folder) {
  const requests = [];
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    requests.push(name);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder + path.sep) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': ContentTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'Content-Security-Policy': ContentSecurityPolicy,
    });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export function Launch() {
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-default-apps', '--disable-extensions', '--disable-sync', '--no-first-run',
    '--no-default-browser-check', '--disable-dev-shm-usage', '--mute-audio'];
  // Chromium's sandbox needs user namespaces that root does not get here.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
  });
}

// A new page with its problems recorded; not navigated yet.
export async function OpenPage(browser, viewport = { width: 1440, height: 900, deviceScaleFactor: 1 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(`console ${message.type()}: ${message.text()}`);
  });
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()} ${request.failure()?.errorText}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`answer ${response.status()}: ${response.url()}`);
  });
  return { page, problems };
}

// A phone as puppeteer emulates one: 390 CSS pixels wide at three screen
// pixels each, with a touch screen.
export const Phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// The button whose accessible name is `name`, as a screen reader finds it.
export async function Button(page, name) {
  const button = await page.$(`::-p-aria([name="${name}"][role="button"])`);
  if (!button) throw new Error(`no button named "${name}"`);
  return button;
}

// Taps the buttons named in `names`, one after the other.
export async function Tap(page, names) {
  for (const name of names) await (await Button(page, name)).tap();
}

// The terminal's screen as the page's DOM holds it, one line a row, a row
// filled to its last column joined to the next as the line it wrapped,
// with the blanks at the ends of lines and the empty rows at the bottom
// left off. The terminal has 80 columns, fewer on a narrow page (page.js):
// as many as the width of its screen holds of its measured character.
export async function TerminalText(page) {
  const { rows, columns } = await page.evaluate(() => {
    const measure = document.querySelector('#terminal .xterm-char-measure-element');
    const cell = measure.getBoundingClientRect().width / measure.textContent.length;
    return {
      rows: [...document.querySelectorAll('#terminal .xterm-rows > div')]
        .map((row) => row.textContent.replace(/\u00a0/g, ' ')),
      columns: Math.round(document.querySelector('#terminal .xterm-screen').getBoundingClientRect().width / cell),
    };
  });
  let text = '';
  for (const row of rows) {
    const wrapped = row.length >= columns && !row.endsWith(' ');
    text += wrapped ? row : row.trimEnd() + '\n';
  }
  return text.trimEnd();
}

// How long a wait for the page may take before the test fails: far more
// than any step takes, so that a busy machine fails nothing.
export const Patience = 20000;

// Waits until `predicate(text)` holds for the terminal's text; the text.
export async function AwaitTerminal(page, predicate, what, timeout = Patience) {
  const end = Date.now() + timeout;
  for (;;) {
    const text = await TerminalText(page);
    if (predicate(text)) return text;
    if (Date.now() > end) throw new Error(`the terminal never showed ${what}; it shows:\n${text}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

export const Menu = ['Choose one from items:', 'Izometrical 1', 'Kavale      2', 'Kabine      3', 'Central     4'].join('\n');

export async function AwaitMenu(page) {
  return AwaitTerminal(page, (text) => text.includes(Menu), 'the menu');
}

// Types `keys` at the focused element as a person would: "\n" is Enter,
// "\b" Backspace, "^C" and "^D" Ctrl-C and Ctrl-D.
export async function TypeKeys(page, keys) {
  for (const part of keys.split(/(\n|[\b]|\^[CD])/)) {
    if (part === '\n') await page.keyboard.press('Enter');
    else if (part === '\b') await page.keyboard.press('Backspace');
    else if (part === '^C' || part === '^D') {
      await page.keyboard.down('Control');
      await page.keyboard.press(part === '^C' ? 'KeyC' : 'KeyD');
      await page.keyboard.up('Control');
    } else if (part !== '') await page.keyboard.type(part);
  }
}

export async function AwaitStatus(page, timeout = Patience) {
  await page.waitForFunction(() => /exit code/.test(document.getElementById('status').textContent), { timeout });
  return page.$eval('#status', (element) => element.textContent);
}

export async function AwaitPicture(page, timeout = Patience) {
  await page.waitForFunction(() => !document.getElementById('save').hidden, { timeout });
}

// The canvas's pixels: 1 for white, 0 for black, 2 for any other colour.
export function CanvasPicture(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const digits = new Uint8Array(rgba.length / 4);
    for (let i = 0; i < digits.length; ++i) {
      const [r, g, b, a] = [rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]];
      const grey = r === g && g === b && a === 255;
      digits[i] = grey && r === 255 ? 49 : grey && r === 0 ? 48 : 50;  // '1', '0', '2'
    }
    return { width: canvas.width, height: canvas.height, pixels: new TextDecoder().decode(digits) };
  });
}

// The picture that the native program draws for `answers` (what it reads,
// "\n" for Enter) on the in-memory screen, from tests/picture_dump's PBM.
export function MemoryPicture(pictureDump, answers, width = 640, height = 480) {
  let pbm;
  try {
    pbm = execFileSync(pictureDump, [String(width), String(height), answers.replace(/\n/g, '\\n')],
      { encoding: 'ascii', maxBuffer: 2 * width * height + 1024 });
  } catch (error) {
    pbm = error.stdout;  // the program's own exit code, as the picture's
  }
  const [magic, w, h, ...rows] = pbm.split(/\s+/).filter((word) => word !== '');
  if (magic !== 'P1' || rows.join('').length !== Number(w) * Number(h)) throw new Error('picture_dump wrote no picture');
  return { width: Number(w), height: Number(h), pixels: rows.join('') };
}

// The PNG file `png` (a Buffer) as the browser's own decoder reads it, in
// the digits of CanvasPicture: in a blank page of `page`'s browser, which
// has no policy against images from data: addresses.
export async function DecodedPng(page, png) {
  const blank = await page.browser().newPage();
  try {
    return await DecodedPngIn(blank, png);
  } finally {
    await blank.close();
  }
}

function DecodedPngIn(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(image, 0, 0);
    const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const digits = new Uint8Array(rgba.length / 4);
    for (let i = 0; i < digits.length; ++i) {
      const [r, g, b, a] = [rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]];
      const grey = r === g && g === b && a === 255;
      digits[i] = grey && r === 255 ? 49 : grey && r === 0 ? 48 : 50;
    }
    return { width: canvas.width, height: canvas.height, pixels: new TextDecoder().decode(digits) };
  }, png.toString('base64'));
}

// How many pixels differ and where the first one is; '' when none do.
export function Difference(expected, actual) {
  if (expected.width !== actual.width || expected.height !== actual.height) {
    return `size ${actual.width} x ${actual.height}, expected ${expected.width} x ${expected.height}`;
  }
  let count = 0;
  let first = -1;
  for (let i = 0; i < expected.pixels.length; ++i) {
    if (expected.pixels[i] !== actual.pixels[i]) {
      if (first < 0) first = i;
      ++count;
    }
  }
  if (count === 0) return '';
  return `${count} pixels differ, the first at (${first % expected.width}, ${Math.floor(first / expected.width)})`;
}

// Command-line arguments: --site DIR, --picture-dump FILE, --program FILE.
export function Arguments() {
  const args = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const name of ['site']) {
    if (!args[name]) throw new Error(`usage: node ${process.argv[1]} --site DIR [--picture-dump FILE] [--program FILE]`);
  }
  args.site = path.resolve(args.site);
  if (!existsSync(path.join(args.site, 'index.html'))) throw new Error(`no web page in ${args.site}: run make web`);
  return args;
}

// The site served and a browser started before a file's tests, both closed
// after them: `.site` and `.browser` of what it returns.
export function SiteAndBrowser(site) {
  const shared = { site: undefined, browser: undefined };
  before(async () => {
    shared.site = await Serve(site);
    shared.browser = await Launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.site?.close();
  });
  return shared;
}
