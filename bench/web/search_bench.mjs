// The page's GUID search over the whole space, in Debian's Chromium, beside vessmark-id
// --find-guids with as many threads as the page has workers, once with its default lanes
// and once forced to SSE2:
//
//   node search_bench.mjs PAGE NATIVE_ID NODE_DIR [--quick]
//
// The GUIDs are random digests no account has (a fixed seed), so that every search runs
// over all 2^32 accounts: the page from its button clicked to the last row filled, the
// native program from start to exit, with as many threads as the page has workers (the
// browser's cores). --quick: the page over 2^24 accounts only (its test hook), and no
// native run. Prints figures, one a line (bench/table.py), for 1 and 1,000 GUIDs:
//   page_search_<count>_vs_sse2       vessmark-id's time, VESSMARK_GUID_LANES=sse2, over
//                                     the page's (per thread, both ran as many); the error
//                                     "outputs differ" unless the page's JSON Lines are
//                                     native's bytes
//   page_search_<count>_vs_native     the same, vessmark-id with its default lanes
//   page_search_<count>_rate_per_worker   with --quick: accounts a second a worker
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
const figures = [];
const seconds = (name, value) => ({name, value, unit: 's'});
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
  const pageSeconds = Number(process.hrtime.bigint() - start) / 1e9;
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
  if (quick) {
    figures.push({name: `page_search_${count}_rate_per_worker`, value: accounts / pageSeconds / threads,
                  unit: 'accounts/s', note: `${threads} workers, 2^24 accounts`});
    continue;
  }
  for (const [name, lanes] of [['native', null], ['sse2', 'sse2']]) {
    const env = {...process.env};
    if (lanes) env.VESSMARK_GUID_LANES = lanes;
    else delete env.VESSMARK_GUID_LANES;
    const begin = process.hrtime.bigint();
    const run = spawnSync(nativeId, ['--find-guids', '--json', '--jobs', String(threads)],
                          {input, env, maxBuffer: 1 << 28});
    const native = Number(process.hrtime.bigint() - begin) / 1e9;
    const same = saved && Buffer.compare(saved, run.stdout) === 0;
    figures.push(same ?
      {name: `page_search_${count}_vs_${name}`, value: native / pageSeconds, unit: 'x',
       numerator: seconds(`vessmark-id, ${lanes ?? 'default lanes'}`, native),
       denominator: seconds('page', pageSeconds), note: `${threads} threads`} :
      {name: `page_search_${count}_vs_${name}`, error: 'outputs differ from vessmark-id --find-guids'});
  }
}
await browser.close();
fs.rmSync(work, {recursive: true, force: true});
for (const figure of figures) console.log(JSON.stringify(figure));
