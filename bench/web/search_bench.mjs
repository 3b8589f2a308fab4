// The page's GUID search over the whole space, in Debian's Chromium and Firefox ESR,
// beside vessmark-id --find-guids with as many threads as the page has workers, once
// forced to SSE2 and once with its default lanes, taken in turn for each count:
//
//   node search_bench.mjs PAGE NATIVE_ID NODE_DIR [--quick | --accounts N]
//
// The GUIDs are random digests no account has (a fixed seed), so that every search runs
// over all 2^32 accounts: the page from its button clicked to the last row filled, the
// native program from start to exit. Compared on processor time, read from /proc, as the
// machine may be busy: the page's workers' (its busiest threads, as many as it has
// workers) against the native program's and its threads'; the browser's every thread
// and the wall times in the note. --accounts N: the pages over accounts 0 .. N - 1 only
// (their test hook), and no native run; --quick: over 2^24. Prints figures, one a line
// (bench/table.py), for 1 and 1,000 GUIDs and each browser (chromium, firefox):
//   page_search_<count>_<browser>_vs_sse2     vessmark-id's processor time,
//                                             VESSMARK_GUID_LANES=sse2, over the page's
//                                             workers' (per thread: both ran as many); the
//                                             error "outputs differ" unless the page's JSON
//                                             Lines are native's bytes
//   page_search_<count>_<browser>_vs_native   the same, vessmark-id with its default lanes
//   page_search_<count>_<browser>_rate_per_worker
//                                             without native runs: accounts a second of a
//                                             worker's processor time
import {spawnSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import {createRequire} from 'node:module';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const [pagePath, nativeId, nodeDir] = process.argv.slice(2, 5).map((arg) => path.resolve(arg));
const at = process.argv.indexOf('--accounts');
const accounts = process.argv.includes('--quick') ? 2 ** 24
                 : at > 0 ? Number(process.argv[at + 1]) : 2 ** 32;
const quick = accounts < 2 ** 32;
const puppeteer = createRequire(path.join(nodeDir, 'package.json'))('puppeteer-core');
const tick = Number(spawnSync('getconf', ['CLK_TCK']).stdout.toString()) || 100;

// Digests from a fixed seed: MD5 of the seed and the index, which no account's GUID is.
const guids = (count) => Array.from({length: count}, (_, i) =>
  crypto.createHash('md5').update(`vessmark search bench ${i}`).digest('hex')).join('\n') + '\n';

// Processor time in seconds of pid and its descendants so far: by pid/tid for each live
// thread, and by pid for each process, its ended threads included.
function threadSeconds(root) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) || []), Number(name)]);
    } catch {}
  }
  const seconds = new Map();
  for (const pids = [root]; pids.length;) {
    const pid = pids.pop();
    pids.push(...(children.get(pid) || []));
    let tasks = [];
    try { tasks = fs.readdirSync(`/proc/${pid}/task`); } catch {}
    for (const tid of ['', ...tasks]) {
      try {
        const stat = fs.readFileSync(tid ? `/proc/${pid}/task/${tid}/stat` : `/proc/${pid}/stat`,
                                     'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        seconds.set(tid ? `${pid}/${tid}` : `${pid}`, (Number(fields[11]) + Number(fields[12])) / tick);
      } catch {}
    }
  }
  return seconds;
}

const browsers = {};
for (const name of ['chromium', 'firefox']) {
  browsers[name] = await puppeteer.launch({
    browser: name === 'firefox' ? 'firefox' : 'chrome',
    protocol: name === 'firefox' ? 'webDriverBiDi' : 'cdp',
    executablePath: name === 'firefox' ? (process.env.VESSMARK_FIREFOX || '/usr/bin/firefox-esr')
                                       : (process.env.VESSMARK_CHROMIUM || '/usr/bin/chromium'),
    headless: true,
    args: name === 'firefox' ? [] : [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic'],
  });
}

// One search in the page: its times, and its JSON Lines download's bytes.
async function searchPage(name, input) {
  const browser = browsers[name];
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vessmark-search-bench-'));
  const context = await browser.createBrowserContext(
      {downloadBehavior: {policy: 'allow', downloadPath: work}});
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'idle');
  const threads = await page.evaluate(() => navigator.hardwareConcurrency);
  await page.evaluate((value, range) => {
    if (range) document.documentElement.dataset.searchRange = range;
    const box = document.getElementById('ids');
    box.value = value;
    box.dispatchEvent(new Event('input', {bubbles: true}));
  }, input, quick ? `0-${accounts - 1}` : '');
  await page.waitForFunction(() => / on this computer\)$/.test(document.getElementById('find').textContent) &&
                             !document.getElementById('find').disabled, {timeout: 60000});
  const before = threadSeconds(browser.process().pid);
  const start = process.hrtime.bigint();
  await page.evaluate(() => {
    document.documentElement.dataset.state = 'searching-bench';
    document.getElementById('find').click();
  });
  // Polled from here: a search outlasts one protocol call's time limit. The threads'
  // times are read as it runs too: the page ends its workers when the search is done.
  const latest = new Map();
  // Every 200 ms: more often, the polling itself shows in the browser's processor time.
  for (;;) {
    for (const [key, value] of threadSeconds(browser.process().pid)) latest.set(key, value);
    if (await page.evaluate(() => document.documentElement.dataset.state) === 'done') break;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  for (const [key, value] of threadSeconds(browser.process().pid)) latest.set(key, value);
  const used = (threads) => [...latest].filter(([key]) => key.includes('/') === threads)
      .map(([key, value]) => value - (before.get(key) || 0)).sort((a, b) => b - a);
  const all = used(false).reduce((sum, value) => sum + value, 0);
  const workers = used(true).slice(0, threads).reduce((sum, value) => sum + value, 0);
  // The JSON Lines, for the bytes (Chromium writes .crdownload, Firefox .part until done).
  await page.evaluate(() => [...document.querySelectorAll('#downloads button')]
      .find((b) => b.textContent === 'JSON Lines').click());
  let saved = null;
  for (let waited = 0; waited < 60000 && !saved; waited += 50) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    const names = fs.readdirSync(work);
    if (names.length === 1 && !/\.(part|crdownload)$/.test(names[0])) {
      saved = fs.readFileSync(path.join(work, names[0]));
    }
  }
  await context.close();
  fs.rmSync(work, {recursive: true, force: true});
  return {threads, saved, wall: seconds, all, workers};
}

// vessmark-id's run: its output, and its wall and processor time (bash's times).
function searchNative(lanes, input, threads) {
  const env = {...process.env};
  if (lanes) env.VESSMARK_GUID_LANES = lanes;
  else delete env.VESSMARK_GUID_LANES;
  const begin = process.hrtime.bigint();
  const run = spawnSync('bash', ['-c', '"$0" "$@"; status=$?; times >&2; exit $status', nativeId,
                                 '--find-guids', '--json', '--jobs', String(threads)],
                        {input, env, maxBuffer: 1 << 28});
  const wall = Number(process.hrtime.bigint() - begin) / 1e9;
  // times: the shell's user and system time, then its children's.
  const [user, system] = run.stderr.toString().trim().split('\n').pop().split(' ')
      .map((text) => {
        const [, minutes, secs] = /(\d+)m([\d.]+)s/.exec(text);
        return 60 * Number(minutes) + Number(secs);
      });
  return {stdout: run.stdout, status: run.status, wall, cpu: user + system};
}

const figures = [];
const cpu = (name, value) => ({name: `${name}, processor time`, value, unit: 's'});
for (const count of [1, 1000]) {
  const input = guids(count);
  // In turn: a page, native SSE2, the other page, native default lanes.
  const runs = {};
  for (const step of ['chromium', 'sse2', 'firefox', 'native']) {
    if (step === 'chromium' || step === 'firefox') {
      runs[step] = await searchPage(step, input);
    } else if (!quick) {
      runs[step] = searchNative(step === 'sse2' ? 'sse2' : null, input, runs.chromium.threads);
    }
  }
  for (const browser of ['chromium', 'firefox']) {
    const page = runs[browser];
    const threads = page.threads;
    if (quick) {
      figures.push({name: `page_search_${count}_${browser}_rate_per_worker`,
                    value: accounts / page.workers, unit: 'accounts/s',
                    note: `${threads} workers, ${accounts} accounts`});
      continue;
    }
    for (const lanes of ['sse2', 'native']) {
      const native = runs[lanes];
      const name = `page_search_${count}_${browser}_vs_${lanes}`;
      // Its status is 1: no account has these GUIDs. Its bytes are what is compared.
      const same = page.saved && Buffer.compare(page.saved, native.stdout) === 0;
      figures.push(same ?
        {name, value: native.cpu / page.workers, unit: 'x',
         numerator: cpu(`vessmark-id, ${lanes === 'sse2' ? 'SSE2' : 'default lanes'}`, native.cpu),
         denominator: cpu(`the page's workers`, page.workers),
         note: `${threads} threads; the browser's every thread ${(native.cpu / page.all).toFixed(2)}x; ` +
               `wall ${(native.wall / page.wall).toFixed(2)}x (${native.wall.toFixed(1)} s / ` +
               `${page.wall.toFixed(1)} s)`} :
        {name, error: 'outputs differ from vessmark-id --find-guids'});
    }
  }
}
for (const browser of Object.values(browsers)) await browser.close();
for (const figure of figures) console.log(JSON.stringify(figure));
