// vessmark-id.html on a million SteamID64 lines, in Debian's Chromium, beside Node's
// steamid package and the native vessmark-id on the same lines:
//
//   node page_bench.mjs PAGE NATIVE_ID NODE_DIR WORKDIR [--lines N] [--runs N]
//
// Times, medians of the runs: the page from the file chosen in its picker until the GUIDs
// file it saves is on disk; node bench/peer/convert.js guid (steamid + node:crypto) from
// start to its output written; the conversion alone, inside the page's worker; vessmark-id
// --field guid from start to its output written. Prints two figures, one a line
// (bench/table.py), or the error "outputs differ" unless every output holds the same bytes:
//   page_file_to_saved_vs_steamid   Node's time over the page's (higher is better)
//   page_convert_vs_native          native's whole run over the page's conversion alone
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const [pagePath, nativeId, nodeDir, work] = process.argv.slice(2, 6).map((arg) => path.resolve(arg));
const rest = process.argv.slice(6);
const option = (name, fallback) => {
  const at = rest.indexOf(name);
  return at < 0 ? fallback : Number(rest[at + 1]);
};
const lines = option('--lines', 1000000);
const runs = option('--runs', 3);
const puppeteer = createRequire(path.join(nodeDir, 'package.json'))('puppeteer-core');

fs.mkdirSync(work, {recursive: true});
const input = path.join(work, 'ids.txt');
// Individuals' SteamID64s, the same every run (a fixed linear congruential sequence).
let text = '';
for (let i = 0, account = 12345; i < lines; ++i) {
  account = (account * 1664525 + 1013904223) % 4294967296 || 1;
  text += `${76561197960265728 + account}\n`;
}
fs.writeFileSync(input, text);

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

function timedRun(command, args, output) {
  const start = process.hrtime.bigint();
  const run = spawnSync(command, args, {
    stdio: [fs.openSync(input, 'r'), fs.openSync(output, 'w'), 'inherit'],
  });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')} failed: ${run.status}`);
  return seconds;
}

const nativeOut = path.join(work, 'native.txt');
const peerOut = path.join(work, 'peer.txt');
const nativeTimes = [];
const peerTimes = [];
for (let i = 0; i < runs; ++i) {
  nativeTimes.push(timedRun(nativeId, ['--field', 'guid'], nativeOut));
  peerTimes.push(timedRun(path.join(root, 'scripts', 'peer'),
                          ['node', path.join(root, 'bench', 'peer', 'convert.js'), 'guid', input],
                          peerOut));
}
const expected = fs.readFileSync(nativeOut);
let same = Buffer.compare(fs.readFileSync(peerOut), expected) === 0;

const browser = await puppeteer.launch({
  browser: 'chrome',
  executablePath: process.env.VESSMARK_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  // As the page's tests start it: no sandbox only as root, where it cannot start.
  args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--disable-quic'],
});
const pageTimes = [];
const convertTimes = [];
for (let i = 0; i < runs; ++i) {
  const saved = path.join(work, `downloads-${i}`);
  fs.rmSync(saved, {recursive: true, force: true});
  fs.mkdirSync(saved);
  const context = await browser.createBrowserContext(
      {downloadBehavior: {policy: 'allow', downloadPath: saved}});
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'idle');
  const start = process.hrtime.bigint();
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#file')]);
  await chooser.accept([input]);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'done',
                             {timeout: 600000});
  const guids = await page.evaluateHandle(
      () => [...document.querySelectorAll('#downloads button')].find((b) => b.textContent === 'GUIDs'));
  await guids.asElement().click();
  // Saved once Chromium has moved the .crdownload to its name.
  const file = path.join(saved, 'ids-guids.txt');
  while (!fs.existsSync(file) || fs.readdirSync(saved).some((name) => name.endsWith('.crdownload'))) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  pageTimes.push(Number(process.hrtime.bigint() - start) / 1e9);
  convertTimes.push(Number(await page.evaluate(() => document.documentElement.dataset.convertMs)) / 1000);
  same = same && Buffer.compare(fs.readFileSync(file), expected) === 0;
  await context.close();
}
await browser.close();

const note = `${lines.toLocaleString('en-US')} lines`;
const ratio = (name, [top, topName], [bottom, bottomName]) => console.log(JSON.stringify(same ?
  {name, value: top / bottom, unit: 'x', numerator: {name: topName, value: top, unit: 's'},
   denominator: {name: bottomName, value: bottom, unit: 's'}, note} :
  {name, error: 'outputs differ', note}));
ratio('page_file_to_saved_vs_steamid', [median(peerTimes), 'steamid'], [median(pageTimes), 'page']);
ratio('page_convert_vs_native', [median(nativeTimes), 'vessmark-id'],
      [median(convertTimes), 'page, conversion alone']);
