// vessmark-id.html in a real browser: Debian's Chromium or Firefox ESR, headless, driven
// by puppeteer-core (Chromium over its DevTools protocol, Firefox over WebDriver BiDi).
// The page is loaded from file://, and what it shows and saves is held byte for byte to
// what the native vessmark-id, built from the same sources, writes for the same bytes,
// and, for a few fixed inputs, to output written out here by hand (a fault in convert/
// changes the page and the native build alike). Every request the page makes is
// recorded: only the page itself (and the blob: URLs it makes of its own bytes) may be
// asked for.
//
// Environment (set by ctest): VESSMARK_PAGE, VESSMARK_NATIVE_ID, VESSMARK_WEB_NODE (the
// folder npm ci installed puppeteer-core into), VESSMARK_WEB_OUT (screenshots, work
// files), VESSMARK_BROWSER (chromium or firefox) and VESSMARK_BROWSER_PATH.

import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

import {browserDriver, button, chooseFile, converted, download, fill, rowCount, saved,
        showAllRows, textOf, value} from './support/browser.mjs';
import {inkOf} from './support/contrast.mjs';
import {csvRows} from './support/csv.mjs';
import {decodePng} from './support/png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const need = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run this test through ctest --preset web`);
  return value;
};
const pagePath = need('VESSMARK_PAGE');
const nativeId = need('VESSMARK_NATIVE_ID');
const browserName = need('VESSMARK_BROWSER');
const out = path.join(need('VESSMARK_WEB_OUT'), browserName);
const pageUrl = pathToFileURL(pagePath).href;
fs.mkdirSync(out, {recursive: true});
const {openPage, launch, closeBrowsers} = browserDriver({
  browserName, browserPath: need('VESSMARK_BROWSER_PATH'), nodeDir: need('VESSMARK_WEB_NODE'),
  out, pageUrl,
});
before(async () => {
  await launch('light');
});
after(closeBrowsers);

if (!fs.existsSync(nativeId)) {
  throw new Error(`${nativeId} is missing: the web_native_build test builds it`);
}

// What the native converter writes for these bytes on its standard input; a search's
// answer kept, for it takes a pass over every account.
const nativeSearched = new Map();
function native(args, input) {
  if (args.includes('--find-guids')) {
    const key = args.join(' ') + '\n' + input;
    if (!nativeSearched.has(key)) {
      nativeSearched.set(key, spawnSync(nativeId, args, {input, maxBuffer: 1 << 28}));
    }
    const run = nativeSearched.get(key);
    assert.ok(run.status === 0 || run.status === 1, `vessmark-id ${args.join(' ')}: ${run.stderr}`);
    return run.stdout;
  }
  const run = spawnSync(nativeId, args, {input, maxBuffer: 1 << 28});
  assert.ok(run.status === 0 || run.status === 1, `vessmark-id ${args.join(' ')}: ${run.stderr}`);
  return run.stdout;
}

// Whether this vessmark-id writes CSV itself (--csv): then the page's CSV is held to it
// byte for byte; until then, cell by cell to its JSON.
const nativeCsv = !/unknown option/.test(
    spawnSync(nativeId, ['--csv'], {input: ''}).stderr.toString());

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
  assert.fail(`${what}: line ${line + 1} differs (${a.length} lines, expected ${b.length}):\n` +
              `page:     ${JSON.stringify(a[line])}\nexpected: ${JSON.stringify(b[line])}`);
}

// The CSV holds a header and a row a line: the input, every form the native JSON line
// has (and nothing where it has none), the reason of a rejected line.
function checkCsv(bytes, nativeJson) {
  const [header, ...rows] = csvRows(bytes.toString('utf8'));
  const names = ['account', 'id64', 'guid', 'steamid', 'profile', 'steam2', 'steam3', 'invite',
                 'friend', 'fivem', 'dayz', 'group', 'type', 'universe', 'instance', 'form'];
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

const lineCount = (text) => text.split('\n').length - 1;

// Expectations written out here, not taken from a build: the man page's forms of
// 12229257, its GUID and DayZ id from Python's hashlib and base64
//   hashlib.md5(b'BE' + (76561197960265728 + 12229257).to_bytes(8, 'little')).hexdigest()
//   base64.urlsafe_b64encode(hashlib.sha256(b'76561197972494985').digest())
// a clan, a cell a spreadsheet would run as a formula (written with a leading ' inside
// quotes), a nine-letter invite link (at most eight letters: more would be cut to 32 bits
// and name another account), a blank line and a comment.
const known = {
  input: '12229257\n[g:1:4]\n-2+3\nhttps://s.team/p/cbbbbbbbc\n\n# a comment\n',
  summary: '6 lines: 2 converted, 2 rejected, 2 blank or comments.',
  guids: '8d3cb34e5ac9dc18d1971fa3378d3c0c\n\n\n\n\n\n',
  json: '{"input":"12229257","account":12229257,"id64":"76561197972494985",' +
        '"guid":"8d3cb34e5ac9dc18d1971fa3378d3c0c","steamid":"1:6114628",' +
        '"profile":"http://steamcommunity.com/profiles/76561197972494985/",' +
        '"steam2":"STEAM_0:1:6114628","steam3":"[U:1:12229257]","invite":"qpn-pmn",' +
        '"friend":"ALQF4-BYCA","fivem":"steam:110000100ba9a89",' +
        '"dayz":"zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=","type":"individual",' +
        '"universe":"public","instance":1,"form":"account"}\n' +
        '{"input":"[g:1:4]","account":4,"id64":"103582791429521412","steam3":"[g:1:4]",' +
        '"group":"http://steamcommunity.com/gid/103582791429521412/","type":"clan",' +
        '"universe":"public","instance":0,"form":"steam3"}\n' +
        '{"input":"-2+3","error":"expected an account number, a SteamID64, STEAM_X:Y:Z, X:Y, ' +
        '[U:1:N], a profile address, an invite code or a friend code"}\n' +
        '{"input":"https://s.team/p/cbbbbbbbc","error":"an invite code has 1 to 8 letters"}\n' +
        'null\nnull\n',
  csv: 'input,account,id64,guid,steamid,profile,steam2,steam3,invite,friend,fivem,dayz,group,' +
       'type,universe,instance,form,error\r\n' +
       '12229257,12229257,76561197972494985,8d3cb34e5ac9dc18d1971fa3378d3c0c,1:6114628,' +
       'http://steamcommunity.com/profiles/76561197972494985/,STEAM_0:1:6114628,[U:1:12229257],' +
       'qpn-pmn,ALQF4-BYCA,steam:110000100ba9a89,zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=,,' +
       'individual,public,1,account,\r\n' +
       '[g:1:4],4,103582791429521412,,,,,[g:1:4],,,,,' +
       'http://steamcommunity.com/gid/103582791429521412/,clan,public,0,steam3,\r\n' +
       '"\'-2+3",,,,,,,,,,,,,,,,,"expected an account number, a SteamID64, STEAM_X:Y:Z, X:Y, ' +
       '[U:1:N], a profile address, an invite code or a friend code"\r\n' +
       'https://s.team/p/cbbbbbbbc,,,,,,,,,,,,,,,,,an invite code has 1 to 8 letters\r\n' +
       ',,,,,,,,,,,,,,,,,\r\n' +
       '# a comment,,,,,,,,,,,,,,,,,\r\n',
};


// The GUID search. The page searches a stand-in range where a test asks (its
// data-search-range, first-last), so that a search takes a moment; the accounts are picked
// inside it, and their GUIDs held to vessmark-id --find-guids, which searches them all.
// The GUIDs written out here are Python hashlib's (as above); those of accounts a test
// picks at random are Node's crypto's.
const guidOf = (account) => crypto.createHash('md5').update(Buffer.concat([
  Buffer.from('BE'), (() => {
    const id = Buffer.alloc(8);
    id.writeBigUInt64LE(76561197960265728n + BigInt(account));
    return id;
  })()])).digest('hex');
const hashlibGuids = {
  0: '4fc867abf98b934e9e7eeaf15170258c',
  1: '74ae012b5407e0a3cc2cd82ec1f8ba7d',
  65535: '288744e0b1e3f158ca7efaf9f56e9392',
  65536: '37ab71d921a2ff4be0d3029fc0546304',
  12229257: '8d3cb34e5ac9dc18d1971fa3378d3c0c',
  16777215: 'fbf403d1d19b54789215afe105fc2972',
  16777216: '4d4219d1b10259af2507a2aa84074b06',
  67108863: 'b3c711f4ed195fe4735545d1ffdb66f6',
};

// Clicks the search's button once it tells how long a search takes here, and waits for
// the rows to be filled with its answer.
async function findGuids(page, range) {
  await page.evaluate((range) => {
    if (range) document.documentElement.dataset.searchRange = range;
  }, range);
  await page.waitForFunction(() => / on this computer\)$/.test(document.getElementById('find').textContent) &&
                             !document.getElementById('find').disabled, {timeout: 20000});
  const label = await textOf(page, '#find');
  await page.evaluate(() => {
    document.documentElement.dataset.state = 'typed';
    document.getElementById('find').click();
  });
  return label;
}

async function searched(page, timeout = 60000) {
  await page.waitForFunction(() => document.documentElement.dataset.state === 'done', {timeout});
}

// The rows' mark, class and first cells, for the GUIDs' rows.
const tableRows = (page) => page.$$eval('#rows tr', (trs) => trs.map((tr) => ({
  className: tr.className,
  cells: [...tr.querySelectorAll('td')].map((td) => td.textContent),
})));

// Every download held byte for byte to vessmark-id --find-guids of the same input.
// (Without vessmark-id --csv, the CSV is held to its JSON cell by cell.)
async function sameAsFindGuids(page, downloads, input, formats) {
  const saved = {};
  for (const [name, args] of formats) {
    const {bytes} = await download(page, downloads, name);
    if (args[0] === '--csv' && !nativeCsv) {
      checkCsv(bytes, native(['--find-guids', '--json'], input));
    } else {
      sameBytes(bytes, native(['--find-guids', ...args], input), `${name} of --find-guids ${args}`);
    }
    saved[name] = bytes;
  }
  return saved;
}

// The search workers running: Chromium lists a page's workers (the converter's is one of
// them); Firefox over WebDriver BiDi does not, and says nothing.
async function searchWorkers(page) {
  try {
    return page.workers().length - 1;
  } catch {
    return null;
  }
}

describe(`vessmark-id.html in ${browserName}`, () => {
  test('the page is one file within its limits: 128 KB, 64 KB gzipped', () => {
    const page = fs.readFileSync(pagePath);
    assert.ok(page.length <= 128 * 1024, `${page.length} bytes`);
    const packed = zlib.gzipSync(page, {level: 9}).length;
    assert.ok(packed <= 64 * 1024, `${packed} bytes gzipped`);
  });

  test('a paste gives the GUIDs and JSON Lines the native converter gives', async () => {
    const {page, close, downloads} = await openPage();
    const text = fixture.toString('utf8');
    await page.evaluate((value) => navigator.clipboard.writeText(value), text);
    await page.evaluate(() => {
      window.inputEvents = 0;
      document.getElementById('ids').addEventListener('input', () => ++window.inputEvents);
    });
    await page.focus('#ids');
    await page.keyboard.down('Control');
    await page.keyboard.press('v');
    await page.keyboard.up('Control');
    await converted(page);
    assert.equal(await page.evaluate(() => window.inputEvents), 1);
    assert.equal(await value(page, '#ids'), text);

    sameBytes(Buffer.from(await value(page, '#guids')), native(['--field', 'guid'], fixture),
              'the GUID column');
    const json = await download(page, downloads, 'JSON Lines');
    assert.equal(json.name, 'vessmark-id.jsonl');
    sameBytes(json.bytes, native(['--json'], fixture), 'JSON Lines');
    const guids = await download(page, downloads, 'GUIDs');
    assert.equal(guids.name, 'vessmark-id-guids.txt');
    sameBytes(guids.bytes, native(['--field', 'guid'], fixture), 'GUIDs');
    await close();
  });

  test('a fixed input gives the GUIDs, JSON Lines and CSV written out by hand', async () => {
    // The types of the Blobs the page saves, as it makes their addresses.
    const {page, close, downloads} = await openPage({
      initScript: () => {
        const make = URL.createObjectURL;
        window.savedTypes = [];
        URL.createObjectURL = (blob) => {
          window.savedTypes.push(blob.type);
          return make(blob);
        };
      },
    });
    assert.deepEqual(await page.$$eval('#downloads button', (buttons) => buttons.map((b) => b.textContent)),
                     ['GUIDs', 'JSON Lines', 'CSV']);
    await fill(page, known.input);
    await converted(page);
    assert.equal(await textOf(page, '#summary'), known.summary);
    assert.equal(await value(page, '#guids'), known.guids);
    const guids = await download(page, downloads, 'GUIDs');
    sameBytes(guids.bytes, Buffer.from(known.guids), 'GUIDs');
    const json = await download(page, downloads, 'JSON Lines');
    sameBytes(json.bytes, Buffer.from(known.json), 'JSON Lines');
    const csv = await download(page, downloads, 'CSV');
    assert.equal(csv.name, 'vessmark-id.csv');
    sameBytes(csv.bytes, Buffer.from(known.csv), 'CSV');
    assert.deepEqual(await page.evaluate(() => window.savedTypes.slice(-3)),
                     ['text/plain', 'application/jsonl', 'text/csv']);
    await close();
  });

  test('the table: the window\'s four fields first, a row a line, reasons beside rejected lines',
       async () => {
    const {page, close} = await openPage();
    await fill(page, fixture.toString('utf8'));
    await converted(page);
    const headers = await page.$$eval('#head th', (cells) => cells.map((cell) => cell.textContent));
    assert.deepEqual(headers.slice(0, 6), ['Line', 'Input', 'UIDx32', 'UIDx64', 'GUID:', 'Steam ID:']);
    const rows = await page.$$eval('#rows tr', (trs) => trs.map((tr) => ({
      className: tr.className,
      cells: [...tr.querySelectorAll('td')].map((td) => td.textContent),
    })));
    assert.equal(rows.length, fixtureLines.length);

    // Each line's row against the native JSON of that line alone.
    const json = native(['--json'], fixture).toString('utf8').split('\n');
    let guidReasons = 0;
    rows.forEach(({className, cells}, i) => {
      const expected = JSON.parse(json[i]);
      if (expected === null) {
        assert.equal(className, 'blank', `line ${i + 1}`);
      } else if (expected.error !== undefined) {
        if (/GUID/.test(expected.error)) {
          // Marked as a GUID's line; the command line's option is not named: the page
          // finds it itself.
          ++guidReasons;
          assert.equal(className, 'rejected guid', `line ${i + 1}`);
          assert.match(cells[1], /^Rejected: a GUID names no account by itself; the Find button above searches every public account for it$/,
                       `line ${i + 1}`);
        } else {
          assert.equal(className, 'rejected', `line ${i + 1}`);
          assert.equal(cells[1], 'Rejected: ' + expected.error, `line ${i + 1}`);
        }
      } else {
        assert.equal(cells[1], String(expected.account), `line ${i + 1}`);
        assert.equal(cells[2], expected.id64 ?? '', `line ${i + 1}`);
        assert.equal(cells[3], expected.guid ?? '', `line ${i + 1}`);
        assert.equal(cells[4], expected.steamid ?? '', `line ${i + 1}`);
      }
    });
    assert.equal(guidReasons, 1, 'the fixture\'s GUID line');
    assert.match(await textOf(page, '#summary'),
                 new RegExp(`^${fixtureLines.length} lines: \\d+ converted, \\d+ rejected`));
    await close();
  });

  test('a click copies a cell and says so only once the copy happened', async () => {
    const {page, close} = await openPage();
    await fill(page, '12229257\n[g:1:4]\n');
    await converted(page);
    const values = await page.$$('#rows tr:first-child td.value');
    await values[2].click();
    await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
    assert.equal(await textOf(page, '#copy-status'), "Copied line 1's GUID.");
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
                 native(['--field', 'guid'], '12229257\n').toString().trim());

    // By keyboard: the arrow keys move along the grid, Enter copies.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent.includes('line 2'));
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), '103582791429521412');

    // Every GUID at once, as the box below the table shows them.
    await (await button(page, 'Copy every GUID')).click();
    await page.waitForFunction(() => document.getElementById('copy-status').textContent === 'Copied every GUID.');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
                 native(['--field', 'guid'], '12229257\n[g:1:4]\n').toString());
    await close();
  });

  test('a copy the browser refuses is not reported as copied', async () => {
    const {page, close} = await openPage({
      // Firefox runs it in the blank document before the page as well, which has no
      // clipboard.
      initScript: () => {
        if (navigator.clipboard) navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));
      },
    });
    await fill(page, '12229257\n');
    await converted(page);
    await page.click('#rows td.value');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
    assert.equal(await textOf(page, '#copy-status'), 'Not copied: refused');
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
         async (t) => {
      const {page, close, downloads} = await openPage();
      const file = path.join(out, 'ids.txt');
      fs.writeFileSync(file, bytes);
      await chooseFile(page, file);
      await converted(page);
      const guids = await download(page, downloads, 'GUIDs');
      assert.equal(guids.name, 'ids-guids.txt');
      sameBytes(guids.bytes, native(['--field', 'guid'], bytes), 'GUIDs');
      const json = await download(page, downloads, 'JSON Lines');
      assert.equal(json.name, 'ids.jsonl');
      sameBytes(json.bytes, native(['--json'], bytes), 'JSON Lines');
      const csv = await download(page, downloads, 'CSV');
      if (nativeCsv) {
        sameBytes(csv.bytes, native(['--csv'], bytes), 'CSV');
      } else {
        t.diagnostic('vessmark-id has no --csv: the CSV is checked cell by cell against its JSON');
      }
      // Cell by cell as well: the header's names, a row a line, every form in its column.
      checkCsv(csv.bytes, native(['--json'], bytes));
      await close();
    });
  }

  test('the same file chosen again after typing is converted again', async () => {
    const {page, close} = await openPage();
    const file = path.join(out, 'again.txt');
    fs.writeFileSync(file, '12229257\n');
    const guid = native(['--field', 'guid'], '12229257\n').toString();
    await chooseFile(page, file);
    await converted(page);
    assert.equal(await value(page, '#guids'), guid);
    await fill(page, '[U:1:4]\n');
    await converted(page);
    assert.notEqual(await value(page, '#guids'), guid);
    await page.evaluate(() => {
      document.documentElement.dataset.state = 'chosen';
    });
    await chooseFile(page, file);
    await converted(page);
    assert.equal(await value(page, '#guids'), guid);
    assert.match(await textOf(page, '#source'), /^again\.txt, 9 bytes/);
    await close();
  });

  test('a file dropped on the page is converted', async () => {
    const {page, close} = await openPage();
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['76561197960287930\n'], 'dropped.txt', {type: 'text/plain'}));
      for (const type of ['dragover', 'drop']) {
        document.body.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true,
                                                         cancelable: true}));
      }
    });
    await converted(page);
    assert.equal(await value(page, '#guids'),
                 native(['--field', 'guid'], '76561197960287930\n').toString());
    await close();
  });

  test('many lines: the table shows the first thousand, the downloads every line', async () => {
    const {page, close, downloads} = await openPage();
    let text = '';
    for (let i = 0; i < 5000; ++i) text += `${76561197960265729 + i * 7919}\n`;
    const file = path.join(out, 'many.txt');
    fs.writeFileSync(file, text);
    await chooseFile(page, file);
    await converted(page);
    // Rows are made as the table scrolls, up to the thousandth.
    const first = await rowCount(page);
    assert.ok(first < 1000);
    // And as the keyboard moves down past the last row made.
    await (await page.$('#rows tr:last-child td.value')).click();
    await page.keyboard.press('ArrowDown');
    assert.ok(await rowCount(page) > first);
    assert.equal(await page.evaluate(() => document.activeElement.parentElement.rowIndex), first + 1);
    await showAllRows(page, 1000);
    assert.equal(await rowCount(page), 1000);
    assert.equal(await textOf(page, '#rows tr:last-child th'), '1,000');
    assert.match(await textOf(page, '#more'), /first 1,000 of 5,000 lines/);
    const guids = await download(page, downloads, 'GUIDs');
    sameBytes(guids.bytes, native(['--field', 'guid'], text), 'GUIDs');
    await close();
  });

  test('the thousand lines shown: the table, the GUID box and the note at 999, 1,000 and 1,001',
       async () => {
    const {page, close} = await openPage();
    for (const lines of [999, 1000, 1001]) {
      let text = '';
      for (let i = 0; i < lines; ++i) text += `${1 + i}\n`;
      await fill(page, text);
      await converted(page);
      await showAllRows(page, 1000);
      const shown = Math.min(lines, 1000);
      assert.equal(await rowCount(page), shown, `${lines} lines: rows`);
      const box = await value(page, '#guids');
      assert.equal(box, native(['--field', 'guid'], text).toString().split('\n').slice(0, shown)
                            .map((guid) => guid + '\n').join(''), `${lines} lines: the GUID box`);
      assert.equal(lineCount(box), shown);
      const more = await page.$eval('#more', (element) => element.hidden ? null : element.textContent);
      assert.equal(more, lines > 1000 ? `The table and the GUIDs below show the first 1,000 of ` +
                                        `${lines.toLocaleString('en')} lines; the downloads hold every line.`
                                      : null, `${lines} lines: the note`);
      assert.equal(await textOf(page, '#summary'),
                   `${lines.toLocaleString('en')} lines: ${lines.toLocaleString('en')} converted, ` +
                   '0 rejected, 0 blank or comments.');
    }
    await close();
  });

  test('from a static host (a server of the test\'s own on 127.0.0.1) it works the same, and ' +
       'what the page tries to reach is refused', async () => {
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
      const origin = `http://127.0.0.1:${server.address().port}`;
      const url = `${origin}/vessmark-id.html`;
      // A link to one id: its fragment stays in the browser.
      const linked = await openPage({url: `${url}#STEAM_0:1:6114628`, ready: 'done'});
      assert.equal((await tableRows(linked.page))[0].cells[1], '12229257');
      // Firefox asks for the site's favicon.ico, which the policy refuses before it leaves.
      await linked.close({refusedByPolicy: true});
      assert.deepEqual(asked, ['/vessmark-id.html']);
      const opened = await openPage({url});
      const {page, close} = opened;
      await fill(page, fixture.toString('utf8'));
      await converted(page);
      sameBytes(Buffer.from(await value(page, '#guids')), native(['--field', 'guid'], fixture),
                'the GUID column');
      // A request the page's own script tried, to this very server, is refused by the
      // policy before it leaves: the server never sees it.
      const tried = await page.evaluate(async (address) => {
        const violations = [];
        document.addEventListener('securitypolicyviolation',
                                  (event) => violations.push(event.violatedDirective));
        let fetched = false;
        try {
          await fetch(address);
          fetched = true;
        } catch {}
        await new Promise((resolve) => setTimeout(resolve, 100));
        return {fetched, violations};
      }, `${origin}/steam`);
      assert.deepEqual(tried, {fetched: false, violations: ['connect-src']});
      // The request listener is alive: it saw the page itself.
      assert.ok(opened.asked.includes(url), `requests seen: ${opened.asked}`);
      await close({refusedByPolicy: true});
      assert.deepEqual(asked, ['/vessmark-id.html', '/vessmark-id.html']);
    } finally {
      server.close();
    }
  });

  // A link to one id: the address's fragment, in any form, percent-encoded or not.
  const link = (fragment) => `${pageUrl}#${fragment}`;
  const hash = (page) => page.evaluate(() => location.hash);
  // Each row's account, SteamID64 and GUID.
  const firstCells = async (page) => (await tableRows(page)).map((row) => row.cells.slice(1, 4));
  const ids12229257 = [['12229257', '76561197972494985', hashlibGuids[12229257]]];

  test('a link to one id opens converted, in any form, and asks for nothing more', async () => {
    for (const [fragment, input] of [['76561197972494985', '76561197972494985'],
                                     ['STEAM_0:1:6114628', 'STEAM_0:1:6114628'],
                                     ['%5BU%3A1%3A12229257%5D', '[U:1:12229257]'],
                                     ['https://s.team/p/qpn-pmn', 'https://s.team/p/qpn-pmn']]) {
      const {page, close, asked} = await openPage({url: link(fragment), ready: 'done'});
      assert.equal(await value(page, '#ids'), input, `#${fragment}`);
      assert.deepEqual(await firstCells(page), ids12229257, `#${fragment}`);
      // As it was given: the box holds what it names.
      assert.equal(await hash(page), '#' + fragment);
      assert.ok(asked.every((address) => address.startsWith('blob:') ||
                                         address.replace(/#.*$/s, '') === pageUrl),
                `requests: ${asked}`);
      await close();
    }
  });

  test('the address follows the box while it holds one id, in place; a list never', async () => {
    const {page, close} = await openPage();
    const entries = await page.evaluate(() => history.length);
    for (const [input, fragment] of [
      ['[U:1:12229257]', '#%5BU:1:12229257%5D'],
      ['  STEAM_0:1:6114628\n', '#STEAM_0:1:6114628'],
      ['http://steamcommunity.com/profiles/76561197972494985/',
       '#http://steamcommunity.com/profiles/76561197972494985/'],
      [hashlibGuids[1], '#' + hashlibGuids[1]],
      ['12229257\n65536\n', ''],        // a list
      ['76561197972494985', '#76561197972494985'],
      ['# a comment\n12229257\n', ''],  // two lines, one of them an id
      ['junk', ''],                      // no id
      ['', ''],
    ]) {
      await fill(page, input);
      await converted(page);
      assert.equal(await hash(page), fragment, JSON.stringify(input));
      // The link the address now holds opens what the box holds.
      if (fragment) assert.equal(decodeURIComponent(fragment.slice(1)), input.trim());
    }
    assert.equal(await page.evaluate(() => history.length), entries, 'no history entry added');
    // A file's lines never go into the address.
    await fill(page, '12229257');
    await converted(page);
    const file = path.join(out, 'one.txt');
    fs.writeFileSync(file, '12229257\n');
    await page.evaluate(() => {
      document.documentElement.dataset.state = 'chosen';
    });
    await chooseFile(page, file);
    await converted(page);
    assert.equal(await hash(page), '');
    // A link opened while the page is open (the address's # changed) converts its id.
    await page.evaluate(() => {
      document.documentElement.dataset.state = 'linked';
      location.hash = '#STEAM_0:0:2';
    });
    await converted(page);
    assert.equal(await value(page, '#ids'), 'STEAM_0:0:2');
    assert.equal((await firstCells(page))[0][0], '4');
    await close();
  });

  test('a fragment that is no id is not read: broken percent-encoding, a list, too long',
       async () => {
    const longest = '1'.repeat(511) + '2';
    for (const [fragment, why] of [
      ['%E0%A4%A', 'its percent-encoding is broken'],
      ['%ZZ12229257', 'its percent-encoding is broken'],
      ['12229257%0A65536', 'it holds more than one line'],
      ['1'.repeat(513), 'it is longer than 512 characters'],
      ['1'.repeat(100000), 'it is longer than 512 characters'],
    ]) {
      const {page, close} = await openPage({url: link(fragment)});
      assert.equal(await textOf(page, '#summary'), `The address names no id after its #: ${why}.`);
      assert.equal(await value(page, '#ids'), '');
      assert.equal(await rowCount(page), 0);
      await close();
    }
    // At the limit: read, and rejected by the converter as any line would be.
    const {page, close} = await openPage({url: link(longest), ready: 'done'});
    assert.equal(await value(page, '#ids'), longest);
    assert.match((await tableRows(page))[0].cells[1], /^Rejected: /);
    await close();
  });

  test('the page names every option of the man page it does not do, and forbids every connection',
       async () => {
    const {page, close} = await openPage();
    // The options, from the man page's list of them.
    const man = fs.readFileSync(path.join(here, '..', '..', 'packaging', 'vessmark-id.1'), 'utf8');
    const list = man.slice(man.indexOf('.SH OPTIONS'), man.indexOf('.SH', man.indexOf('.SH OPTIONS') + 1));
    const options = [...list.matchAll(/^\.TP\n\.BI? \\-\\-([a-z0-9\\-]+)/gm)]
        .map((match) => '--' + match[1].replaceAll('\\-', '-'));
    assert.ok(options.length >= 12, `the man page's options: ${options}`);
    // What the page does itself (its downloads, table and search), or what needs nothing:
    // every other option needs the network or Steam's files, and is named. An
    // option new to the man page fails here until it is put in one list or the other.
    const done = ['--json', '--csv', '--field', '--steam2-prefix', '--help', '--version',
                  '--find-guids', '--jobs', '--generate'];
    const note = await textOf(page, '#offline-note');
    const named = [...note.matchAll(/--[a-z0-9-]+/g)].map((match) => match[0]);
    assert.deepEqual(named.sort(), options.filter((option) => !done.includes(option)).sort());
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]',
                                    (meta) => meta.getAttribute('content'));
    assert.match(policy, /default-src 'none'/);
    assert.doesNotMatch(policy, /connect-src/);
    await close();
  });

  test('a search: GUID rows marked, filled in input order, downloads byte-equal to --find-guids',
       async () => {
    // Ten GUIDs (compared directly: the bitmaps' ways are the lanes test's, in Node): both
    // ends of the stand-in range, both sides of a worker's share (2^24 accounts), account 0
    // (found, and no account),
    // one no account has, upper case, padded, a repeat; an id and a line of junk between.
    const G = hashlibGuids;
    const lines = [G[12229257], G[1].toUpperCase(), '12229257', G[0], `  ${G[65535]}  `, G[65536],
                   G[16777215], G[16777216], G[67108863], G[12229257],
                   '00000000000000000000000000000000', 'junk'];
    const input = lines.join('\n') + '\n';
    // The account each GUID line names, written out (null: none, with the reason).
    const accounts = [12229257, 1, 12229257, null, 65535, 65536, 16777215, 16777216, 67108863,
                      12229257, null, null];
    const isGuid = lines.map((line) => /^\s*[0-9a-fA-F]{32}\s*$/.test(line));
    const {page, close, downloads} = await openPage();
    await fill(page, input);
    await converted(page);
    let rows = await tableRows(page);
    assert.deepEqual(rows.map((row) => /\bguid\b/.test(row.className)), isGuid, 'GUID rows marked');
    const label = await findGuids(page, '0-67108863');
    assert.match(label, /^Find the accounts behind these 10 GUIDs \(about \d+ (seconds|minutes) on this computer\)$/);
    await searched(page);
    rows = await tableRows(page);
    const json = native(['--find-guids', '--json'], input).toString('utf8').split('\n');
    rows.forEach(({className, cells}, i) => {
      const line = JSON.parse(json[i]);
      if (accounts[i] !== null) {
        assert.equal(className, isGuid[i] ? 'guid' : '', `line ${i + 1}`);
        assert.equal(cells[1], String(accounts[i]), `line ${i + 1}: its account`);
        assert.equal(line.account, accounts[i], `line ${i + 1}: the native account`);
      } else {
        assert.match(className, /^rejected/, `line ${i + 1}`);
        assert.equal(cells[1], 'Rejected: ' + line.error, `line ${i + 1}`);
      }
    });
    assert.match(rows[3].cells[1], /account number 0/);
    assert.equal(rows[10].cells[1], 'Rejected: no public Steam account has this GUID');
    assert.equal(await textOf(page, '#summary'),
                 '12 lines: 9 converted, 3 rejected, 0 blank or comments.');
    const saved = await sameAsFindGuids(page, downloads, input,
                                        [['GUIDs', ['--field', 'guid']], ['JSON Lines', ['--json']],
                                         ['CSV', ['--csv']]]);
    // Found: a GUID line's GUID is its own, written in lower case.
    assert.equal(saved.GUIDs.toString('utf8').split('\n')[1], G[1]);
    await close();
  });

  test('a search: DayZ ids with the GUIDs in one pass, rows marked, downloads equal to --find-guids',
       async () => {
    // DayZ ids written out from Python's hashlib and base64
    //   base64.urlsafe_b64encode(hashlib.sha256(b'76561197960331264').digest())
    // 65536's in the standard alphabet without its '=', 16777215's, 12229257's, one no
    // account has (its last digit changed), one of 45 characters; a GUID and an id between.
    const lines = ['o0EvVsFpiiZa/ruMFEoXhozmqPQfAWwoxnENPEbtZQ4', hashlibGuids[1],
                   's11lHrFscRw3Rpjv-XWkNUHC0zM0EM3qL0BkoI5H2jE=', '12229257',
                   'zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=',
                   'zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK8=',
                   'zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=A'];
    const input = lines.join('\n') + '\n';
    const accounts = [65536, 1, 16777215, 12229257, 12229257, null, null];
    const marked = [true, true, true, false, true, true, false];
    const {page, close, downloads} = await openPage();
    await fill(page, input);
    await converted(page);
    let rows = await tableRows(page);
    assert.deepEqual(rows.map((row) => /\bguid\b/.test(row.className)), marked, 'digest rows marked');
    await findGuids(page, '0-16777215');
    await searched(page);
    rows = await tableRows(page);
    rows.forEach(({cells}, i) => {
      if (accounts[i] !== null) assert.equal(cells[1], String(accounts[i]), `line ${i + 1}`);
    });
    assert.equal(rows[5].cells[1], 'Rejected: no public Steam account has this DayZ id');
    assert.equal(await textOf(page, '#summary'),
                 '7 lines: 5 converted, 2 rejected, 0 blank or comments.');
    await sameAsFindGuids(page, downloads, input,
                          [['GUIDs', ['--field', 'guid']], ['JSON Lines', ['--json']],
                           ['CSV', ['--csv']]]);
    await close();
  });

  test('a search of the last share (accounts 4,293,918,720 to 4,294,967,295): its GUIDs and ' +
       'DayZ ids found, up to the last account', async () => {
    // Written out from Python's hashlib and base64, for id64 = 76561197960265728 + account:
    //   hashlib.md5(b'BE' + id64.to_bytes(8, 'little')).hexdigest()
    //   base64.urlsafe_b64encode(hashlib.sha256(str(id64).encode()).digest())
    // The share's first and last accounts, and the first of the last piece a worker hands
    // the module at once (65,536 accounts).
    const lines = ['c6bcf755d1687164e88c3755eb045391',                       // 4294967295
                   '00f6cf9d6e45ed092e1e601d691c444d',                       // 4293918720
                   'd35c5abb40d8c649d1d0a8650456e6b1',                       // 4294901760
                   'PQlM8fQLtVeQ7iWY-bqnAcuSkvA0Zcv3AG84qqEdc0Q=',           // 4294967295
                   'Y27dx_7q21IzF3ZIudSdjM6i0SIOW3DR0ysnxzHEC_0='];          // 4293918720
    const accounts = ['4294967295', '4293918720', '4294901760', '4294967295', '4293918720'];
    assert.equal(guidOf(4294967295), lines[0]);
    const {page, close} = await openPage();
    await fill(page, lines.join('\n') + '\n');
    await converted(page);
    await findGuids(page, '4293918720-4294967295');
    await searched(page);
    assert.deepEqual((await tableRows(page)).map((row) => row.cells[1]), accounts);
    assert.match(await textOf(page, '#search-status'), /^5 of 5 GUIDs found in /);
    assert.equal(await textOf(page, '#summary'),
                 '5 lines: 5 converted, 0 rejected, 0 blank or comments.');
    await close();
  });

  test('a browser without WebAssembly SIMD converts, and says why it cannot search', async () => {
    // The search's module is refused as such a browser refuses it: WebAssembly.validate
    // answers false for it, before the page's script runs.
    const {page, close} = await openPage({
      initScript: () => {
        WebAssembly.validate = () => {
          window.refusedModule = true;
          return false;
        };
      },
    });
    // Refused before the conversion: the page has its answer when it offers the search.
    await page.waitForFunction(() => window.refusedModule);
    await fill(page, `12229257\n${hashlibGuids[1]}\n`);
    await converted(page);
    assert.equal(await textOf(page, '#summary'),
                 '2 lines: 1 converted, 1 rejected, 0 blank or comments.');
    assert.equal(await textOf(page, '#search-status'),
                 'Finding the account behind a GUID needs a browser with WebAssembly SIMD; ' +
                 'this one converts, but cannot search.');
    assert.ok(await page.$eval('#find', (button) => button.disabled), 'Find disabled');
    assert.equal(await textOf(page, '#find'), 'Find the accounts behind this GUID');
    await close();
  });

  test('a search of a few GUIDs (compared at step 44), and 100,000 GUIDs in one pass', async () => {
    const {page, close, downloads} = await openPage();
    const few = `${hashlibGuids[65536]}\n${hashlibGuids[67108863]}\n`;
    await fill(page, few);
    await converted(page);
    assert.match(await findGuids(page, '0-67108863'), /^Find the accounts behind these 2 GUIDs/);
    await searched(page);
    assert.deepEqual((await tableRows(page)).map((row) => row.cells[1]), ['65536', '67108863']);
    await sameAsFindGuids(page, downloads, few, [['JSON Lines', ['--json']]]);

    // Random accounts from 1 to 2^22 - 1 (a seed printed), each GUID on its line.
    const seed = Number(process.env.VESSMARK_SEED ?? Date.now() % 1000000);
    console.log(`100,000 GUIDs: seed ${seed} (VESSMARK_SEED)`);
    let state = seed;
    const picked = Array.from({length: 100000}, () => {
      state = (state * 1103515245 + 12345) % 2147483648;
      return 1 + state % 4194303;  // not 0, which is no account
    });
    const many = picked.map(guidOf).join('\n') + '\n';
    await fill(page, many);
    await converted(page);
    assert.match(await findGuids(page, '0-4194303'), /^Find the accounts behind these 100,000 GUIDs/);
    await searched(page, 120000);
    assert.equal(await textOf(page, '#summary'),
                 '100,000 lines: 100,000 converted, 0 rejected, 0 blank or comments.');
    const {bytes} = await download(page, downloads, 'JSON Lines');
    const found = bytes.toString('utf8').split('\n').slice(0, -1).map((line) => JSON.parse(line).account);
    assert.deepEqual(found, picked, 'every account, in input order');
    sameBytes(bytes, native(['--find-guids', '--json'], many), 'JSON Lines of 100,000 GUIDs');
    await close();
  });

  test('Cancel stops every worker within a second; the rows stay as they were', async () => {
    const {page, close} = await openPage();
    // A GUID no account has: the search would run over all 2^32 accounts.
    await fill(page, '00000000000000000000000000000000\n');
    await converted(page);
    const before = await tableRows(page);
    await findGuids(page);
    await page.waitForFunction(() => /found$/.test(document.getElementById('search-status').textContent));
    assert.ok(!(await page.$eval('#search-progress', (bar) => bar.hidden)), 'a progress bar');
    assert.match(await textOf(page, '#search-status'),
                 /^Searching… \d+%(, about \d+ (seconds|minutes) left)?, 0 of 1 found$/);
    const workers = await searchWorkers(page);
    if (workers !== null) assert.ok(workers >= 1, `search workers: ${workers}`);
    const start = Date.now();
    await page.click('#cancel');
    await page.waitForFunction(() => document.documentElement.dataset.state === 'done' &&
                               document.getElementById('search-status').textContent === 'Search cancelled.',
                               {timeout: 1000});
    for (; (await searchWorkers(page)) > 0 && Date.now() - start < 1000;) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.ok((await searchWorkers(page) ?? 0) === 0, 'every search worker ended');
    assert.ok(Date.now() - start < 1000, `stopped in ${Date.now() - start} ms`);
    assert.deepEqual(await tableRows(page), before);
    assert.ok(!(await page.$eval('#find', (button) => button.hidden)), 'the button back');
    await close();
  });

  test('input changed during a search cancels it, and nothing of it is shown', async () => {
    const {page, close} = await openPage();
    await fill(page, '00000000000000000000000000000000\n');
    await converted(page);
    await findGuids(page);
    await page.waitForFunction(() => /found$/.test(document.getElementById('search-status').textContent));
    await fill(page, '12229257\n');
    await converted(page);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const rows = await tableRows(page);
    assert.equal(rows.length, 1);
    assert.equal(rows[0].cells[1], '12229257');
    assert.ok(await page.$eval('#search', (row) => row.hidden), 'no GUID, no search');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'done');
    const workers = await searchWorkers(page);
    if (workers !== null) assert.equal(workers, 0, 'every search worker ended');
    await close();
  });

  // Two jobs at once: the rule is one job at a time. New input ends the job running and
  // says what it ended; Find and every download are refused (their buttons disabled)
  // while a job runs. Whatever the pair, the page ends showing its input's result, and
  // the converter still holds that input (a download after it is its input's).
  //
  // The first job is held running by the test, whatever the machine's speed: an init
  // script holds back the worker's answer to it (converted, digests, exported; scanned for
  // the search's workers) until the test lets it through. A worker ended (terminate)
  // drops what it held back, as it would never have answered. It fails a job as well:
  // the answer of a type in failing is replaced by the converter's failure.
  const holdAnswers = () => {
    const held = [];
    window.holding = [];
    window.failing = [];
    window.heldCount = () => held.length;
    window.release = () => {
      window.holding = [];
      for (const {deliver} of held.splice(0)) deliver();
    };
    window.Worker = class extends Worker {
      set onmessage(handler) {
        super.onmessage = (event) => {
          if (window.failing.includes(event.data.type)) {
            handler.call(this, new MessageEvent('message', {
              data: {type: 'failed', job: event.data.job, message: 'planted'},
            }));
          } else if (window.holding.includes(event.data.type)) {
            held.push({worker: this, deliver: () => handler.call(this, event)});
          } else {
            handler.call(this, event);
          }
        };
      }
      get onmessage() {
        return super.onmessage;
      }
      terminate() {
        for (let i = held.length; i-- > 0;) {
          if (held[i].worker === this) held.splice(i, 1);
        }
        super.terminate();
      }
    };
  };
  const G = hashlibGuids;
  // The input before the first job (one GUID: a Find offered for it), the first job's
  // (two GUIDs, found in the stand-in range) and the second's, when it is new input.
  const before = `12229257\n${G[16777216]}\n`;
  const jobInput = `${G[1]}\n76561197960287930\n${G[65535]}\n`;
  const next = `[U:1:4]\n${G[65536]}\n`;
  // What each shows: its summary, each row's second cell, and what Find offers.
  const shows = {
    [jobInput]: {summary: '3 lines: 1 converted, 2 rejected, 0 blank or comments.',
                 cells: ['Rejected: a GUID names no account by itself; the Find button above ' +
                         'searches every public account for it', '22202',
                         'Rejected: a GUID names no account by itself; the Find button above ' +
                         'searches every public account for it'],
                 find: /^Find the accounts behind these 2 GUIDs \(/},
    answered: {summary: '3 lines: 3 converted, 0 rejected, 0 blank or comments.',
               cells: ['1', '22202', '65535']},
    [next]: {summary: '2 lines: 1 converted, 1 rejected, 0 blank or comments.',
             cells: ['4', 'Rejected: a GUID names no account by itself; the Find button above ' +
                          'searches every public account for it'],
             find: /^Find the accounts behind this GUID \(/},
  };
  const offered = (page) => page.waitForFunction(
      () => / on this computer\)$/.test(document.getElementById('find').textContent) &&
            !document.getElementById('find').disabled, {timeout: 20000});
  const hold = (page, types) => page.evaluate((types) => {
    window.holding = types;
  }, types);
  const clickNamed = (page, name) => page.evaluate((name) => {
    [...document.querySelectorAll('button')].find((b) => b.textContent === name).click();
  }, name);
  // The first job started and held running; the messages held back.
  const firstJobs = {
    convert: async (page) => {
      await hold(page, ['converted']);
      await fill(page, jobInput);
    },
    Find: async (page) => {
      await hold(page, ['digests']);
      await page.click('#find');
    },
    search: async (page) => {
      await hold(page, ['scanned']);
      await page.click('#find');
    },
    export: async (page) => {
      await hold(page, ['exported']);
      await clickNamed(page, 'CSV');
    },
    answer: async (page) => {
      await hold(page, ['converted']);
      await page.click('#find');
    },
  };
  // The second job tried as a person would: a click on its button, which does nothing
  // when it is disabled; its button as it was.
  const secondJobs = {
    convert: (page) => fill(page, next),
    Find: (page) => page.evaluate(() => {
      const find = document.getElementById('find');
      const seen = {hidden: find.hidden || document.getElementById('search').hidden,
                    disabled: find.disabled, label: find.textContent};
      find.click();
      return seen;
    }),
    export: (page) => page.evaluate(() => {
      const json = [...document.querySelectorAll('#downloads button')]
          .find((b) => b.textContent === 'JSON Lines');
      const seen = {disabled: json.disabled};
      json.click();
      return seen;
    }),
  };
  // What new input says it ended.
  const ended = {
    convert: '', export: 'The CSV download was cancelled: the input changed.',
    Find: 'The search was cancelled: the input changed.',
    search: 'The search was cancelled: the input changed.',
    answer: 'The search was cancelled: the input changed.',
  };

  test('two jobs at once: new input ends the first and says so, Find and the downloads wait, ' +
       'and the page shows its input\'s result', async (t) => {
    for (const first of ['convert', 'Find', 'search', 'export', 'answer']) {
      for (const second of ['convert', 'Find', 'export']) {
        await t.test(`${second} during ${first}`, async () => {
          const {page, close, downloads} = await openPage({initScript: holdAnswers});
          await page.evaluate(() => {
            document.documentElement.dataset.searchRange = '0-65535';
          });
          await fill(page, first === 'convert' ? before : jobInput);
          await converted(page);
          await offered(page);
          await firstJobs[first](page);
          await page.waitForFunction(() => window.heldCount() > 0);
          await hold(page, []);
          const seen = await secondJobs[second](page);
          if (second === 'Find') {
            assert.ok(seen.hidden || seen.disabled, `Find refused: ${JSON.stringify(seen)}`);
            // Nor named after the GUIDs of input being replaced.
            if (first === 'convert') {
              assert.equal(seen.label, 'Find the accounts behind the GUIDs (once converted)');
            }
          } else if (second === 'export') {
            assert.ok(seen.disabled, 'the download refused');
          }
          if (second === 'convert') await converted(page);
          // Let through what was held; the page then ends what it does. (Where it never
          // does, what it shows is the failure.)
          await page.evaluate((mark) => {
            if (mark) document.documentElement.dataset.state = 'released';
            window.release();
          }, second !== 'convert');
          await page.waitForFunction(() => document.documentElement.dataset.state === 'done',
                                     {timeout: 20000}).catch(() => {});
          const [phase, status] = await page.evaluate(() => [
            document.documentElement.dataset.state,
            document.getElementById('search-status').textContent]);
          assert.equal(phase, 'done', `the page at rest (the search's line: ${status})`);
          const input = second === 'convert' ? next : jobInput;
          const answered = second !== 'convert' && ['Find', 'search', 'answer'].includes(first);
          if (answered) assert.match(status, /^2 of 2 GUIDs found in [0-9.]+ seconds\.$/);
          else assert.equal(status, '');
          const expected = shows[answered ? 'answered' : input];
          assert.equal(await textOf(page, '#summary'), expected.summary);
          assert.deepEqual((await tableRows(page)).map((row) => row.cells[1]), expected.cells);
          if (second === 'convert') assert.equal(await textOf(page, '#copy-status'), ended[first]);
          if (first === 'export' && second !== 'convert') {
            checkCsv((await saved(downloads, 'CSV')).bytes, native(['--json'], jobInput));
          }
          if (!answered) {
            await offered(page);
            assert.match(await textOf(page, '#find'), expected.find);
          }
          // The converter holds the input shown.
          const {bytes} = await download(page, downloads, 'JSON Lines');
          sameBytes(bytes, native(answered ? ['--find-guids', '--json'] : ['--json'], input),
                    'JSON Lines');
          await close();
        });
      }
    }
  });

  test('a converter that failed leaves nothing of its input shown or offered; new input converts',
       async () => {
    for (const [job, answer] of [['export', 'exported'], ['Find', 'digests']]) {
      const {page, close, downloads} = await openPage({initScript: holdAnswers});
      await fill(page, jobInput);
      await converted(page);
      await offered(page);
      await page.evaluate((answer) => {
        window.failing = [answer];
        document.documentElement.dataset.state = 'failing';
      }, answer);
      if (job === 'export') await clickNamed(page, 'CSV');
      else await page.click('#find');
      await page.waitForFunction(() => document.documentElement.dataset.state === 'failed');
      // The converter was started afresh, without the input: nothing may run on it.
      assert.equal(await textOf(page, '#summary'), 'The converter failed: planted', job);
      assert.ok(await page.$eval('#search', (row) => row.hidden), `${job}: Find`);
      assert.deepEqual(await page.$$eval('#downloads button, #copy-guids',
                                         (buttons) => buttons.map((b) => b.disabled)),
                       [true, true, true, true], `${job}: the downloads`);
      assert.equal(await rowCount(page), 0, `${job}: rows`);
      assert.equal(await value(page, '#guids'), '', `${job}: the GUID box`);
      await page.evaluate(() => {
        window.failing = [];
      });
      await fill(page, next);
      await converted(page);
      assert.equal(await textOf(page, '#summary'), shows[next].summary);
      const {bytes} = await download(page, downloads, 'JSON Lines');
      sameBytes(bytes, native(['--json'], next), 'JSON Lines');
      await close();
    }
  });

  test('the whole space: random accounts found (VESSMARK_WHOLE_SPACE runs it)',
       {skip: !process.env.VESSMARK_WHOLE_SPACE}, async () => {
    const seed = Number(process.env.VESSMARK_SEED ?? Date.now() % 1000000);
    console.log(`whole space: seed ${seed} (VESSMARK_SEED)`);
    let state = seed;
    const picked = Array.from({length: 3}, () => {
      state = (state * 1103515245 + 12345) % 2147483648;
      return (state * 2 + (state >> 7 & 1)) % 4294967296;
    });
    console.log(`whole space: accounts ${picked.join(', ')}`);
    const input = picked.map(guidOf).join('\n') + '\n';
    const {page, close, downloads} = await openPage();
    await fill(page, input);
    await converted(page);
    const label = await findGuids(page);
    const start = Date.now();
    await searched(page, 600000);
    console.log(`whole space: ${label}; took ${((Date.now() - start) / 1000).toFixed(1)} s`);
    assert.deepEqual((await tableRows(page)).map((row) => row.cells[1]), picked.map(String));
    await sameAsFindGuids(page, downloads, input, [['JSON Lines', ['--json']]]);
    await close();
  });

  test('screenshots, light and dark: a row of each kind shows its text, contrast at least 4.5',
       async () => {
    for (const colorScheme of ['light', 'dark']) {
      const {page, close} = await openPage({colorScheme});
      const shown = [1, 3, 7, 10, 13, 15, 26, 29, 31, 38, 40].map((i) => fixtureLines[i]);
      await fill(page, shown.join('\n') + '\n');
      await converted(page);
      await (await page.$$('#rows td.value'))[2].click();
      await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
      await page.mouse.move(0, 0);
      const file = path.join(out, `page-${colorScheme}.png`);
      const image = decodePng(Buffer.from(await page.screenshot({path: file, fullPage: true})));
      // Every cell with text of the second row (a converted line) and of the first
      // rejected one, as far as the table's scrolled box shows it, a few pixels in from
      // its edges: past its borders and the focus outline of the cell beside it.
      const cells = await page.evaluate(() => {
        const rows = [...document.querySelectorAll('#rows tr')];
        const pick = [rows[1], rows.find((tr) => tr.className === 'rejected')];
        const view = document.getElementById('scroller').getBoundingClientRect();
        return pick.flatMap((tr) => [...tr.cells].filter((cell) => cell.textContent.trim() !== '')
            .map((cell) => {
              const box = cell.getBoundingClientRect();
              const left = Math.max(box.left, view.left);
              const right = Math.min(box.right, view.right);
              return {text: cell.textContent, kind: tr.className || 'converted', x: left + scrollX,
                      y: box.top + scrollY, width: right - left, height: box.height};
            }).filter((cell) => cell.width > 40));
      });
      assert.ok(cells.length >= 6, `cells to look at: ${cells.length}`);
      for (const cell of cells) {
        const inset = 5;
        const box = {x: cell.x + inset, y: cell.y + inset, width: cell.width - 2 * inset,
                     height: cell.height - 2 * inset};
        assert.ok(box.x + box.width <= image.width && box.y + box.height <= image.height,
                  `${colorScheme}: the ${cell.kind} row's "${cell.text}" is in the screenshot`);
        const {ratio, ink, background} = inkOf(image, box);
        assert.ok(ink >= 10, `${colorScheme}: the ${cell.kind} row's "${cell.text}" shows ` +
                             `(${ink} pixels of ink on ${background})`);
        assert.ok(ratio >= 4.5, `${colorScheme}: the ${cell.kind} row's "${cell.text}": ` +
                                `contrast ${ratio.toFixed(2)} on ${background}`);
      }
      await close();
    }
  });
});
