// The ways the dialogue ends early in the page, as in a terminal: the
// run-time error stop for a malformed answer or the end of input, and the
// break request (Ctrl-C) at a prompt and while the picture waits.
//
//   node tests/web_errors_test.mjs --site build/web
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Arguments, AwaitMenu, AwaitStatus, OpenPage, SiteAndBrowser, TerminalText, TypeKeys } from './web_harness.mjs';

const args = Arguments();
const shared = SiteAndBrowser(args.site);

// last: the terminal's last line when the program has ended.
const Cases = [
  { name: 'a menu answer that is no integer', typed: '2.0\n', last: 'Runtime error 106 at 0001:0000.', code: 106 },
  { name: 'a menu answer with letters in it', typed: '3x\n', last: 'Runtime error 106 at 0001:0000.', code: 106 },
  { name: 'a menu answer beyond 32 bits', typed: '4294967297\n', last: 'Runtime error 106 at 0001:0000.', code: 106 },
  { name: 'the end of input at the menu (Ctrl-D)', typed: '^D', last: 'Runtime error 106 at 0001:0000.', code: 106 },
  {
    name: 'a malformed first coordinate, before the others are typed',
    typed: '4\nx\n',
    last: 'Runtime error 106 at 0002:0000.',
    code: 106,
  },
  { name: 'a malformed third coordinate', typed: '4\n1 2 3..\n', last: 'Runtime error 106 at 0002:0000.', code: 106 },
  { name: 'Ctrl-C at the menu', typed: '1^C', last: '1^C', code: 255 },
  { name: 'Ctrl-C at the centre', typed: '4\n10 2^C', last: 'Enter coordinates of the centre of designing: 10 2^C', code: 255 },
  { name: 'Ctrl-C while the picture waits', typed: '1\n^C', picture: true, code: 255 },
];

for (const c of Cases) {
  test(c.name, async () => {
    const { page, problems } = await OpenPage(shared.browser);
    await page.goto(shared.site.url);
    await AwaitMenu(page);
    await TypeKeys(page, c.typed);
    assert.equal(await AwaitStatus(page), `The program ended with exit code ${c.code}.`);
    const text = await TerminalText(page);
    if (c.last) assert.equal(text.split('\n').pop(), c.last, text);
    assert.equal(await page.$eval('#save', (element) => !element.hidden), Boolean(c.picture), 'a picture shown');
    // Keys after the end change nothing.
    await TypeKeys(page, '1\n');
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.equal(await TerminalText(page), text);
    assert.deepEqual(problems, []);
    await page.close();
  });
}
