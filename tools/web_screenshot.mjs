// Makes the README's picture of the web page: serves build/web on a
// loopback port, opens it in headless Chromium, answers the menu with a
// central projection from (150, 150, 120) and writes the page as it then
// looks to docs/web.png. Builds nothing; run `make web` first, and
// `make web-test` once for Chromium.
//
//   node tools/web_screenshot.mjs [SITE]      SITE defaults to build/web
import { existsSync } from 'node:fs';
import path from 'node:path';

import { AwaitMenu, AwaitPicture, Launch, OpenPage, Serve, TypeKeys } from '../tests/web_harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web'));
if (!existsSync(path.join(site, 'index.html'))) {
  console.error(`web_screenshot: no web page in ${site}; build it first with make web`);
  process.exit(1);
}

const server = await Serve(site);
const browser = await Launch();
try {
  const { page, problems } = await OpenPage(browser, { width: 1366, height: 768, deviceScaleFactor: 1 });
  await page.goto(server.url);
  await AwaitMenu(page);
  await TypeKeys(page, '4\n150 150 120\n');
  await AwaitPicture(page);
  // No blinking cursor caught half-way.
  await page.evaluate(() => document.activeElement.blur());
  const file = path.join(root, 'docs/web.png');
  await page.screenshot({ path: file });
  if (problems.length > 0) throw new Error(problems.join('\n'));
  console.log('wrote docs/web.png');
} finally {
  await browser.close();
  await server.close();
}
