// The page's GUID search over the whole space, in Debian's Chromium, beside vessmark-id
// --find-guids with as many threads as the page has workers, once with its default lanes
// and once forced to SSE2 (scripts/bench prints the rows):
//
//   node search_bench.mjs PAGE NATIVE_ID NODE_DIR [--quick]
//
// The GUIDs are random digests no account has (a fixed seed), so that every search runs
// over all 2^32 accounts: the page from its button clicked to the last row filled, the
// native program from start to exit. --quick: the page over 2^24 accounts only (its test
// hook), and no native run. Prints:
//   search_threads N                      the page's workers (the browser's cores)
//   search_accounts N                     accounts the page searched
//   search_page_<count> SECONDS           1 and 1,000 GUIDs
//   search_native_<count> SECONDS         vessmark-id, default lanes
//   search_sse2_<count> SECONDS           vessmark-id, VESSMARK_GUID_LANES=sse2
//   search_same_<count> yes|no            the page's JSON Lines the same bytes as native's
import {spawnSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import {createRequire} from 'node:module';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const [pagePath, nativeId, nodeDir] = process.argv.slice(2, 5).map((arg) => path.resolve(arg));
const quick = process.argv.includes('--quick');
const puppeteer = createRequire(path.join(nodeDir, 'package.json'))('puppeteer-core');
const accounts = quick ? 2 ** 24 : 2 ** 32;

// Digests from a fixed seed: MD5 of the seed and the index, which no account's GUID is.
const guids = (count) => Array.from({length: count}, (_, i) =>
  crypto.createHash('md5').update(`vessmark search bench ${i}`).digest('hex')).join('\n') + '\n';

const browser = await puppeteer.launch({
  browser: 'chrome',
  executablePath: process.env.VESSMARK_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--disable-quic'],
});
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vessmark-search-bench-'));
let threads = 0;
const lines = [];
for (const count of [1, 1000]) {
  const input = guids(count);
  const context = await browser.createBrowserContext(
      {downloadBehavior: {policy: 'allow', downloadPath: work}});
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'idle');
  threads = await page.evaluate(() => navigator.hardwareConcurrency);
  await page.evaluate((value, range) => {
    if (range) document.documentElement.dataset.searchRange = range;
    const box = document.getElementById('ids');
    box.value = value;
    box.dispatchEvent(new Event('input', {bubbles: true}));
  }, input, quick ? `0-${accounts - 1}` : '');
  await page.waitForFunction(() => / on this computer\)$/.test(document.getElementById('find').textContent) &&
                             !document.getElementById('find').disabled, {timeout: 60000});
  const start = process.hrtime.bigint();
  await page.evaluate(() => {
    document.documentElement.dataset.state = 'searching-bench';
    document.getElementById('find').click();
  });
  // Polled from here: a search outlasts one protocol call's time limit.
  while (await page.evaluate(() => document.documentElement.dataset.state) !== 'done') {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  lines.push(`search_page_${count} ${(Number(process.hrtime.bigint() - start) / 1e9).toFixed(2)}`);
  // The JSON Lines, for the bytes.
  for (const old of fs.readdirSync(work)) fs.rmSync(path.join(work, old));
  await page.evaluate(() => [...document.querySelectorAll('#downloads button')]
      .find((b) => b.textContent === 'JSON Lines').click());
  let saved = null;
  for (let waited = 0; waited < 60000 && !saved; waited += 50) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    const names = fs.readdirSync(work).filter((name) => !/\.crdownload$/.test(name));
    if (names.length === 1) saved = fs.readFileSync(path.join(work, names[0]));
  }
  await context.close();
  if (quick) continue;
  for (const [name, lanes] of [['native', null], ['sse2', 'sse2']]) {
    const env = {...process.env};
    if (lanes) env.VESSMARK_GUID_LANES = lanes;
    else delete env.VESSMARK_GUID_LANES;
    const begin = process.hrtime.bigint();
    const run = spawnSync(nativeId, ['--find-guids', '--json', '--jobs', String(threads)],
                          {input, env, maxBuffer: 1 << 28});
    lines.push(`search_${name}_${count} ${(Number(process.hrtime.bigint() - begin) / 1e9).toFixed(2)}`);
    if (!lanes) {
      lines.push(`search_same_${count} ${saved && Buffer.compare(saved, run.stdout) === 0 ? 'yes' : 'no'}`);
    }
  }
}
await browser.close();
fs.rmSync(work, {recursive: true, force: true});
console.log(`search_threads ${threads}`);
console.log(`search_accounts ${accounts}`);
for (const line of lines) console.log(line);
