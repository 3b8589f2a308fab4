// vessmark-id.html in a real browser: Debian's Chromium, headless, driven by
// playwright-core. The page is loaded from file://, and what it shows and saves is held
// byte for byte to what the native vessmark-id, built from the same sources, writes for
// the same bytes. Every request the page makes is recorded: only the page itself (and
// the blob: URLs it makes of its own bytes) may be asked for.
//
// Environment (set by ctest): VESSMARK_PAGE, VESSMARK_NATIVE_ID, VESSMARK_WEB_NODE (the
// folder npm ci installed playwright-core into), VESSMARK_WEB_OUT (screenshots, work
// files), VESSMARK_CHROMIUM.

import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import {createRequire} from 'node:module';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const need = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run this test through ctest --preset web`);
  return value;
};
const pagePath = need('VESSMARK_PAGE');
const nativeId = need('VESSMARK_NATIVE_ID');
const out = need('VESSMARK_WEB_OUT');
const {chromium} = createRequire(path.join(need('VESSMARK_WEB_NODE'), 'package.json'))(
    'playwright-core');
const pageUrl = pathToFileURL(pagePath).href;

if (!fs.existsSync(nativeId)) {
  throw new Error(`${nativeId} is missing: the web_native_build test builds it`);
}

// What the native converter writes for these bytes on its standard input.
function native(args, input) {
  const run = spawnSync(nativeId, args, {input, maxBuffer: 1 << 28});
  assert.ok(run.status === 0 || run.status === 1, `vessmark-id ${args.join(' ')}: ${run.stderr}`);
  return run.stdout;
}

const fixture = fs.readFileSync(path.join(here, 'fixtures', 'every_form.txt'));
const fixtureLines = fixture.toString('utf8').split('\n').slice(0, -1);

function utf16(text, bigEndian) {
  const le = Buffer.from('\ufeff' + text, 'utf16le');
  if (!bigEndian) return le;
  const be = Buffer.alloc(le.length);
  for (let i = 0; i < le.length; i += 2) [be[i], be[i + 1]] = [le[i + 1], le[i]];
  return be;
}

// Byte for byte; a difference is shown as the first line that differs.
function sameBytes(actual, expected, what) {
  if (Buffer.compare(actual, expected) === 0) return;
  const a = actual.toString('latin1').split('\n');
  const b = expected.toString('latin1').split('\n');
  let line = 0;
  while (line < a.length && a[line] === b[line]) ++line;
  assert.fail(`${what}: line ${line + 1} differs (${a.length} lines, native ${b.length}):\n` +
              `page:   ${JSON.stringify(a[line])}\nnative: ${JSON.stringify(b[line])}`);
}

// RFC 4180 rows: fields, quoted where they hold a comma, a quote or a line end.
function csvRows(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') field += text[++i];
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') {
      quoted = true;
    } else if (c === ',') {
      row.push(field);
      field = '';
    } else if (c === '\r' && text[i + 1] === '\n') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
      ++i;
    } else {
      field += c;
    }
  }
  assert.equal(field + row.join(''), '', 'the CSV ends with a line end');
  return rows;
}

// The CSV holds a header and a row a line: the input, every form the native JSON line
// has (and nothing where it has none), the reason of a rejected line.
function checkCsv(bytes, nativeJson) {
  const [header, ...rows] = csvRows(bytes.toString('utf8'));
  const names = ['account', 'id64', 'guid', 'steamid', 'profile', 'steam2', 'steam3', 'invite',
                 'friend', 'group', 'type', 'universe', 'instance'];
  assert.deepEqual(header, ['input', ...names, 'error']);
  const json = nativeJson.toString('utf8').split('\n').slice(0, -1).map((line) => JSON.parse(line));
  assert.equal(rows.length, json.length, 'a row a line');
  rows.forEach((row, i) => {
    const line = json[i] ?? {};
    const expected = [line.input ?? row[0], ...names.map((name) => String(line[name] ?? '')),
                      line.error ?? ''];
    assert.deepEqual(row, expected, `CSV row ${i + 1}`);
  });
}

let browser;
before(async () => {
  browser = await chromium.launch({
    executablePath: need('VESSMARK_CHROMIUM'),
    // Headless, a fresh profile of playwright-core's own each launch (its --user-data-dir),
    // nothing fetched in the background; Chromium's sandbox cannot start as root.
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--disable-quic'],
  });
});
after(async () => {
  await browser?.close();
});

// A fresh context (fresh profile) with the clipboard allowed, and the page loaded. Every
// request goes through route(): anything but the page and its own blobs is refused and
// remembered, and the test fails on it.
async function openPage({colorScheme = 'light', initScript, url = pageUrl} = {}) {
  const context = await browser.newContext({acceptDownloads: true, colorScheme,
                                            viewport: {width: 1280, height: 900}});
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const foreign = [];
  await context.route('**/*', (route) => {
    const asked = route.request().url();
    if (asked === url || asked.startsWith('blob:')) return route.continue();
    foreign.push(asked);
    return route.abort();
  });
  context.on('request', (request) => {
    const asked = request.url();
    if (asked !== url && !asked.startsWith('blob:') && !asked.startsWith('data:')) foreign.push(asked);
  });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  if (initScript) await page.addInitScript(initScript);
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'idle');
  // refusedByPolicy: the test itself tried a connection, and the policy's refusal is
  // what it expects to see reported.
  const close = async ({refusedByPolicy = false} = {}) => {
    await context.close();
    assert.deepEqual(foreign, [], 'the page asked for something besides itself');
    const unexpected = problems.filter(
        (text) => !(refusedByPolicy && /Content Security Policy/.test(text)));
    assert.deepEqual(unexpected, [], 'the page reported errors');
  };
  return {page, context, close};
}

async function converted(page) {
  await page.waitForFunction(() => document.documentElement.dataset.state === 'done');
}

// Clicks a download button and returns the bytes saved.
async function download(page, name) {
  const [saved] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', {name, exact: true}).click(),
  ]);
  const file = path.join(out, 'download-' + saved.suggestedFilename());
  await saved.saveAs(file);
  return {bytes: fs.readFileSync(file), name: saved.suggestedFilename()};
}

describe('vessmark-id.html', () => {
  test('a paste gives the GUIDs and JSON Lines the native converter gives', async () => {
    const {page, close} = await openPage();
    const text = fixture.toString('utf8');
    await page.evaluate((value) => navigator.clipboard.writeText(value), text);
    await page.evaluate(() => {
      window.inputEvents = 0;
      document.getElementById('ids').addEventListener('input', () => ++window.inputEvents);
    });
    await page.locator('#ids').focus();
    await page.keyboard.press('Control+V');
    await converted(page);
    assert.equal(await page.evaluate(() => window.inputEvents), 1);
    assert.equal(await page.locator('#ids').inputValue(), text);

    sameBytes(Buffer.from(await page.locator('#guids').inputValue()),
              native(['--field', 'guid'], fixture), 'the GUID column');
    const json = await download(page, 'JSON Lines');
    assert.equal(json.name, 'vessmark-id.jsonl');
    sameBytes(json.bytes, native(['--json'], fixture), 'JSON Lines');
    const guids = await download(page, 'GUIDs');
    sameBytes(guids.bytes, native(['--field', 'guid'], fixture), 'GUIDs');
    await close();
  });

  test('the table: the window\'s four fields first, a row a line, reasons beside rejected lines',
       async () => {
    const {page, close} = await openPage();
    await page.locator('#ids').fill(fixture.toString('utf8'));
    await converted(page);
    const headers = await page.locator('#head th').allTextContents();
    assert.deepEqual(headers.slice(0, 6), ['Line', 'Input', 'UIDx32', 'UIDx64', 'GUID:', 'Steam ID:']);
    const rows = page.locator('#rows tr');
    assert.equal(await rows.count(), fixtureLines.length);

    // Each line's row against the native JSON of that line alone.
    const json = native(['--json'], fixture).toString('utf8').split('\n');
    for (let i = 0; i < fixtureLines.length; ++i) {
      const row = rows.nth(i);
      const expected = JSON.parse(json[i]);
      const cells = await row.locator('td').allTextContents();
      if (expected === null) {
        assert.equal(await row.getAttribute('class'), 'blank', `line ${i + 1}`);
      } else if (expected.error !== undefined) {
        assert.equal(await row.getAttribute('class'), 'rejected', `line ${i + 1}`);
        assert.equal(cells[1], 'Rejected: ' + expected.error, `line ${i + 1}`);
      } else {
        assert.equal(cells[1], String(expected.account), `line ${i + 1}`);
        assert.equal(cells[2], expected.id64 ?? '', `line ${i + 1}`);
        assert.equal(cells[3], expected.guid ?? '', `line ${i + 1}`);
        assert.equal(cells[4], expected.steamid ?? '', `line ${i + 1}`);
      }
    }
    assert.match(await page.locator('#summary').textContent(),
                 new RegExp(`^${fixtureLines.length} lines: \\d+ converted, \\d+ rejected`));
    await close();
  });

  test('a click copies a cell and says so only once the copy happened', async () => {
    const {page, close} = await openPage();
    await page.locator('#ids').fill('12229257\n[g:1:4]\n');
    await converted(page);
    const guid = page.locator('#rows tr').first().locator('td.value').nth(2);
    await guid.click();
    await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
    assert.equal(await page.locator('#copy-status').textContent(), "Copied line 1's GUID.");
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
                 native(['--field', 'guid'], '12229257\n').toString().trim());

    // By keyboard: the arrow keys move along the grid, Enter copies.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent.includes('line 2'));
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), '103582791429521412');
    await close();
  });

  test('a copy the browser refuses is not reported as copied', async () => {
    const {page, close} = await openPage({
      initScript: () => {
        navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));
      },
    });
    await page.locator('#ids').fill('12229257\n');
    await converted(page);
    await page.locator('#rows td.value').first().click();
    await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
    assert.equal(await page.locator('#copy-status').textContent(), 'Not copied: refused');
    await close();
  });

  const encodings = [
    ['UTF-8', fixture],
    ['UTF-8 with its mark, CRLF line ends', Buffer.concat([Buffer.from('\ufeff'),
                                                           Buffer.from(fixture.toString().replaceAll('\n', '\r\n'))])],
    ['UTF-16 LE', utf16(fixture.toString('utf8'), false)],
    ['UTF-16 BE', utf16(fixture.toString('utf8'), true)],
  ];
  for (const [encoding, bytes] of encodings) {
    test(`a ${encoding} file opened comes back through the downloads as the native output`,
         async () => {
      const {page, close} = await openPage();
      const file = path.join(out, 'ids.txt');
      fs.writeFileSync(file, bytes);
      await page.locator('#file').setInputFiles(file);
      await converted(page);
      const guids = await download(page, 'GUIDs');
      assert.equal(guids.name, 'ids-guids.txt');
      sameBytes(guids.bytes, native(['--field', 'guid'], bytes), 'GUIDs');
      const json = await download(page, 'JSON Lines');
      sameBytes(json.bytes, native(['--json'], bytes), 'JSON Lines');
      const csv = await download(page, 'CSV');
      checkCsv(csv.bytes, native(['--json'], bytes));
      await close();
    });
  }

  test('a file dropped on the page is converted', async () => {
    const {page, close} = await openPage();
    const dropped = await page.evaluateHandle(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['76561197960287930\n'], 'dropped.txt', {type: 'text/plain'}));
      return transfer;
    });
    await page.dispatchEvent('body', 'dragover', {dataTransfer: dropped});
    await page.dispatchEvent('body', 'drop', {dataTransfer: dropped});
    await converted(page);
    assert.equal(await page.locator('#guids').inputValue(),
                 native(['--field', 'guid'], '76561197960287930\n').toString());
    await close();
  });

  test('many lines: the table shows the first thousand, the downloads every line', async () => {
    const {page, close} = await openPage();
    let text = '';
    for (let i = 0; i < 5000; ++i) text += `${76561197960265729 + i * 7919}\n`;
    const file = path.join(out, 'many.txt');
    fs.writeFileSync(file, text);
    await page.locator('#file').setInputFiles(file);
    await converted(page);
    // Rows are made as the table scrolls, up to the thousandth.
    const rows = page.locator('#rows tr');
    const first = await rows.count();
    assert.ok(first < 1000);
    // And as the keyboard moves down past the last row made.
    await rows.last().locator('td.value').first().click();
    await page.keyboard.press('ArrowDown');
    assert.ok(await rows.count() > first);
    assert.equal(await page.evaluate(() => document.activeElement.parentElement.rowIndex), first + 1);
    for (let i = 0; i < 20 && await rows.count() < 1000; ++i) {
      await page.locator('#scroller').evaluate((element) => {
        element.scrollTop = element.scrollHeight;
      });
      await page.waitForTimeout(50);
    }
    assert.equal(await rows.count(), 1000);
    assert.equal(await rows.last().locator('th').textContent(), '1,000');
    assert.match(await page.locator('#more').textContent(), /first 1,000 of 5,000 lines/);
    const guids = await download(page, 'GUIDs');
    sameBytes(guids.bytes, native(['--field', 'guid'], text), 'GUIDs');
    await close();
  });

  test('from a static host (a server of the test\'s own on 127.0.0.1) it works the same',
       async () => {
    const asked = [];
    const server = http.createServer((request, response) => {
      asked.push(request.url);
      if (request.url !== '/vessmark-id.html') {
        response.statusCode = 404;
        response.end();
        return;
      }
      response.setHeader('Content-Type', 'text/html; charset=utf-8');
      response.end(fs.readFileSync(pagePath));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const url = `http://127.0.0.1:${server.address().port}/vessmark-id.html`;
      const {page, close} = await openPage({url});
      await page.locator('#ids').fill(fixture.toString('utf8'));
      await converted(page);
      sameBytes(Buffer.from(await page.locator('#guids').inputValue()),
                native(['--field', 'guid'], fixture), 'the GUID column');
      await close();
      assert.deepEqual(asked, ['/vessmark-id.html']);
    } finally {
      server.close();
    }
  });

  test('the page offers nothing that needs the network', async () => {
    const {page, close} = await openPage();
    const note = await page.locator('#offline-note').textContent();
    assert.match(note, /--resolve/);
    assert.match(note, /--active/);
    assert.match(note, /--local/);
    const policy = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
    assert.match(policy, /default-src 'none'/);
    assert.doesNotMatch(policy, /connect-src/);
    // A request the page's own script tried would be refused by the policy, and seen.
    const refused = await page.evaluate(async () => {
      try {
        await fetch('https://steamcommunity.com/');
        return false;
      } catch {
        return true;
      }
    });
    assert.ok(refused);
    await close({refusedByPolicy: true});
  });

  test('screenshots, light and dark', async () => {
    for (const colorScheme of ['light', 'dark']) {
      const {page, close} = await openPage({colorScheme});
      const shown = [1, 3, 7, 10, 13, 15, 26, 29, 31, 38, 40].map((i) => fixtureLines[i]);
      await page.locator('#ids').fill(shown.join('\n') + '\n');
      await converted(page);
      await page.locator('#rows td.value').nth(2).click();
      await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
      await page.screenshot({path: path.join(out, `page-${colorScheme}.png`), fullPage: true});
      await close();
    }
  });
});
