// The page's search module by itself, one thread, beside vessmark-id's SSE2 lanes: Node,
// Chromium and Firefox ESR (each on its main thread, no page, no worker) and native SSE2
// measured in turn, round after round, so that a busy machine slows them alike
// (scripts/bench prints the rows):
//
//   node module_bench.mjs SEARCH_MODULE GUIDSEARCH_BENCH NODE_DIR [--accounts N] [--rounds N]
//                         [MODULE ...]
//
// Each rate is accounts per second of the working thread's own processor time, read from
// /proc (its utime and stime) before and after: the busiest thread of the engine's
// processes, the scanning one. The module is warmed up first with short calls, as a
// browser optimises a function only after it has run a while. One target, a digest no
// account has. Further MODULEs (other builds of the search module) are measured beside
// the first, for comparisons. Prints figures, one a line (bench/table.py), for the first
// module, as medians of the rounds:
//   page_module_<engine>_vs_sse2   engine node, chromium or firefox: its rate over
//                                  guidsearch_bench targets 1's, forced to SSE2
// and, on standard error, every rate measured, in millions of accounts a second:
//   module_rate sse2 RATES...
//   module_rate ENGINE MODULE_INDEX RATES...
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  if (at < 0) return fallback;
  const value = Number(args[at + 1]);
  args.splice(at, 2);
  return value;
};
const accounts = option('--accounts', 2 ** 27);
const rounds = option('--rounds', 3);
const [benchPath, nodeDir] = [args[1], args[2]].map((arg) => path.resolve(arg));
const modules = [args[0], ...args.slice(3)].map((file) => fs.readFileSync(file));
const puppeteer = createRequire(path.join(nodeDir, 'package.json'))('puppeteer-core');
const tick = Number(spawnSync('getconf', ['CLK_TCK']).stdout.toString()) || 100;

// Runs in each engine: the module instantiated, one target, warmed up; then a scan of
// `accounts` accounts in the page's shares of 2^20. Written as source text, so that the
// browsers run exactly what Node runs.
const setup = async (bytes) => {
  // The page's clock, which the module's own rate measurement reads.
  const {instance} = await WebAssembly.instantiate(bytes, {page: {now: () => performance.now()}});
  const e = instance.exports;
  e._initialize?.();
  const at = e.vs_targets(1);
  new Uint8Array(e.memory.buffer, at, 16).set([0x6b, 0x1e, 0x7d, 0x3c, 0x5a, 0x49, 0x2f, 0x8e,
    0x11, 0x02, 0xd3, 0xc4, 0xa5, 0x96, 0x87, 0x78]);
  e.vs_prepare(0xFFFFFFFF);
  for (let i = 0; i < 256; ++i) e.vs_scan(0x40000000 + i * 4096, 4096);
  return e;
};
const scan = (e, count) => {
  for (let done = 0; done < count; done += 2 ** 20) e.vs_scan(0x40000000 + done, 2 ** 20);
};

// Every thread of pid and its descendants: processor time in ticks, by pid/tid.
function threadTicks(root) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {}
  }
  const ticks = new Map();
  for (const pids = [root]; pids.length;) {
    const pid = pids.pop();
    pids.push(...(children.get(pid) || []));
    let tasks = [];
    try { tasks = fs.readdirSync(`/proc/${pid}/task`); } catch {}
    for (const tid of tasks) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        ticks.set(`${pid}/${tid}`, Number(fields[11]) + Number(fields[12]));
      } catch {}
    }
  }
  return ticks;
}

// Accounts per second of the busiest thread's processor time while run() ran.
async function rate(root, run) {
  const before = threadTicks(root);
  await run();
  let busiest = 0;
  for (const [key, value] of threadTicks(root)) {
    busiest = Math.max(busiest, value - (before.get(key) || 0));
  }
  return accounts / (busiest / tick) / 1e6;
}

const engines = [];
{
  const instances = [];
  for (const bytes of modules) instances.push(await setup(bytes));
  engines.push({name: 'node', pid: process.pid, run: (i) => scan(instances[i], accounts)});
}
const chromiumArgs = [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu',
                      '--no-first-run', '--disable-background-networking',
                      '--disable-component-update', '--disable-sync'];
for (const name of ['chromium', 'firefox']) {
  const browser = await puppeteer.launch({
    browser: name === 'firefox' ? 'firefox' : 'chrome',
    protocol: name === 'firefox' ? 'webDriverBiDi' : 'cdp',
    executablePath: name === 'firefox' ? (process.env.VESSMARK_FIREFOX || '/usr/bin/firefox-esr')
                                       : (process.env.VESSMARK_CHROMIUM || '/usr/bin/chromium'),
    headless: true,
    args: name === 'firefox' ? [] : chromiumArgs,
  });
  const page = await browser.newPage();
  await page.evaluate(`globalThis.setup = ${setup}; globalThis.scan = ${scan};
                       globalThis.instances = []`);
  for (const bytes of modules) {
    await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      instances.push(await setup(bytes));
    }, bytes.toString('base64'));
  }
  engines.push({name, browser, pid: browser.process().pid,
                run: (i) => page.evaluate((i, count) => scan(instances[i], count), i, accounts)});
}

// Rates in millions a second: sse2 and each engine's, each module's, round by round.
const rates = {sse2: []};
const median = (values) => [...values].sort((x, y) => x - y)[values.length >> 1];
for (let round = 0; round < rounds; ++round) {
  const native = spawnSync(benchPath, ['targets', '1', String(accounts)],
                           {env: {...process.env, VESSMARK_GUID_LANES: 'sse2'}});
  rates.sse2.push(Number(native.stdout.toString().trim().split(' ').pop()) / 1e6);
  for (const engine of engines) {
    for (let i = 0; i < modules.length; ++i) {
      const key = `${engine.name} ${i}`;
      (rates[key] ??= []).push(await rate(engine.pid, () => engine.run(i)));
    }
  }
}
for (const engine of engines) await engine.browser?.close();
// Every rate on standard error, for the reader; the shipped module's as figures.
for (const [key, values] of Object.entries(rates)) {
  console.error(`module_rate ${key} ${values.map((value) => value.toFixed(1)).join(' ')}`);
}
const sse2 = median(rates.sse2);
for (const engine of engines) {
  const value = median(rates[`${engine.name} 0`]);
  console.log(JSON.stringify({
    name: `page_module_${engine.name}_vs_sse2`, value: value / sse2, unit: 'x',
    numerator: {name: `the module in ${engine.name}`, value: value * 1e6, unit: 'accounts/s'},
    denominator: {name: 'vessmark-id, SSE2', value: sse2 * 1e6, unit: 'accounts/s'},
    note: `one thread, its processor time, medians of ${rounds} rounds`}));
}
