// Debian's Chromium or Firefox ESR, headless, driven by puppeteer-core (Chromium over its
// DevTools protocol, Firefox over WebDriver BiDi), and what the page tests do with it:
// open the page in a fresh context that records every request, type, wait, click a
// download and read what it saved.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

// The browser named (chromium or firefox) at its path, with puppeteer-core from the
// folder npm ci installed it into; downloads and work files under out; the page at
// pageUrl.
export function browserDriver({browserName, browserPath, nodeDir, out, pageUrl}) {
  if (!['chromium', 'firefox'].includes(browserName)) {
    throw new Error(`VESSMARK_BROWSER is ${browserName}: chromium or firefox`);
  }
  const firefox = browserName === 'firefox';
  const puppeteer = createRequire(path.join(nodeDir, 'package.json'))('puppeteer-core');

  // One browser for the test file, and Firefox a second one for the dark colour scheme:
  // WebDriver BiDi cannot emulate it, so a preference of the browser chooses it.
  const browsers = new Map();
  function launch(colorScheme) {
    if (browsers.has(colorScheme)) return browsers.get(colorScheme);
    const launched = puppeteer.launch({
      browser: firefox ? 'firefox' : 'chrome',
      protocol: firefox ? 'webDriverBiDi' : 'cdp',
      executablePath: browserPath,
      headless: true,
      // Chromium: headless, a fresh profile of puppeteer-core's own each launch (its
      // --user-data-dir), nothing fetched in the background; its sandbox cannot start as
      // root.
      args: firefox ? [] : [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu',
                            '--no-first-run', '--disable-background-networking',
                            '--disable-component-update', '--disable-sync', '--disable-quic'],
      // Firefox: a fresh profile of puppeteer-core's own each launch, with its preferences
      // that stop every update and background fetch, and these: the clipboard read and
      // read without the paste menu Firefox shows a person for what another page or
      // program put there (the preference Firefox's own tests use; headless has nobody to
      // click it), and the colour scheme.
      extraPrefsFirefox: {
        'dom.events.testing.asyncClipboard': true,
        'layout.css.prefers-color-scheme.content-override': colorScheme === 'dark' ? 0 : 1,
      },
    });
    browsers.set(colorScheme, launched);
    return launched;
  }

  async function closeBrowsers() {
    for (const launched of browsers.values()) await (await launched).close();
  }

  let contexts = 0;

  // A fresh context (fresh profile) with the clipboard allowed, downloads saved into a
  // folder of its own, and the page loaded at url (its fragment too), until its state is
  // ready ('idle'; 'done' where it converts as it opens). Every request is recorded:
  // anything but the page (without its fragment, which no request carries) and its own
  // blobs fails the test.
  async function openPage({colorScheme = 'light', initScript, url = pageUrl, ready = 'idle'} = {}) {
    const browser = await launch(firefox ? colorScheme : 'light');
    const downloads = path.join(out, `downloads-${++contexts}`);
    fs.rmSync(downloads, {recursive: true, force: true});
    fs.mkdirSync(downloads, {recursive: true});
    const context = await browser.createBrowserContext(
        {downloadBehavior: {policy: 'allow', downloadPath: downloads}});
    const address = url.replace(/#.*$/s, '');
    if (!firefox) {
      await context.overridePermissions(address, ['clipboard-read', 'clipboard-write',
                                                  'clipboard-sanitized-write']);
    }
    const page = await context.newPage();
    await page.setViewport({width: 1280, height: 900});
    if (!firefox) await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: colorScheme}]);
    const foreign = [];
    const asked = [];
    page.on('request', (request) => {
      const asking = request.url();
      asked.push(asking);
      // (Firefox names the document's request with the fragment it was opened at.)
      if (asking.replace(/#.*$/s, '') !== address && !asking.startsWith('blob:') &&
          !asking.startsWith('data:')) {
        foreign.push(asking);
      }
    });
    const problems = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(message.text());
    });
    if (initScript) await page.evaluateOnNewDocument(initScript);
    await page.goto(url);
    await page.waitForFunction((ready) => document.documentElement.dataset.state === ready, {},
                               ready);
    assert.equal(await page.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches),
                 colorScheme === 'dark', 'the colour scheme asked for');
    // refusedByPolicy: the test itself tried a connection, and the policy's refusal is
    // what it expects to see reported.
    const close = async ({refusedByPolicy = false} = {}) => {
      await context.close();
      assert.deepEqual(foreign, [], 'the page asked for something besides itself');
      const unexpected = problems.filter(
          (text) => !(refusedByPolicy && /Content[ -]Security[ -]Policy|connect-src/i.test(text)));
      assert.deepEqual(unexpected, [], 'the page reported errors');
    };
    return {page, context, close, downloads, asked};
  }

  return {firefox, launch, closeBrowsers, openPage};
}

export async function converted(page) {
  await page.waitForFunction(() => document.documentElement.dataset.state === 'done');
}

// The text box set as typing or a paste sets it: one input event. The state is marked
// first, so that converted() waits for this conversion, not the one before.
export async function fill(page, text) {
  await page.evaluate((value) => {
    document.documentElement.dataset.state = 'typed';
    const box = document.getElementById('ids');
    box.value = value;
    box.dispatchEvent(new Event('input', {bubbles: true}));
  }, text);
}

export const value = (page, selector) => page.$eval(selector, (element) => element.value);
export const textOf = (page, selector) => page.$eval(selector, (element) => element.textContent);
export const rowCount = (page) => page.evaluate(() => document.getElementById('rows').rows.length);

export async function button(page, name) {
  const handle = await page.evaluateHandle(
      (name) => [...document.querySelectorAll('button')].find((b) => b.textContent === name), name);
  assert.ok(handle.asElement(), `a button named ${name}`);
  return handle.asElement();
}

// Clicks a download button and returns the bytes saved, once the browser has moved them
// to their name (Chromium writes .crdownload, Firefox .part, beside it until then).
export async function download(page, downloads, name) {
  for (const old of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, old));
  await (await button(page, name)).click();
  return saved(downloads, name);
}

// The one file saved into downloads (what name's button asked for), once the browser has
// moved it to its name.
export async function saved(downloads, name) {
  for (let waited = 0; waited < 30000; waited += 50) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    const names = fs.readdirSync(downloads);
    if (names.length === 0 || names.some((file) => /\.(part|crdownload)$|^\.com\.google/.test(file))) {
      continue;
    }
    assert.equal(names.length, 1, `one file saved: ${names}`);
    const bytes = fs.readFileSync(path.join(downloads, names[0]));
    if (bytes.length === 0) continue;
    return {bytes, name: names[0]};
  }
  assert.fail(`the ${name} download was not saved`);
}

export async function chooseFile(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#file')]);
  await chooser.accept([file]);
}

// Scrolls the table to its end until it has made every row it shows.
export async function showAllRows(page, rows) {
  for (let i = 0; i < 100 && await rowCount(page) < rows; ++i) {
    await page.$eval('#scroller', (element) => {
      element.scrollTop = element.scrollHeight;
    });
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
