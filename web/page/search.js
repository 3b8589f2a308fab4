// The search: the converter gives the GUIDs' and DayZ ids' digests (vessmark-id
// --find-guids' batch),
// one search worker per core (worker/search.js) scans shares of the accounts with the
// search's module, and the accounts found go back to the converter, which converts every
// line again with them. Each worker is handed a share at a time, and one more as each is
// done: a slower core takes fewer. Cancel ends the workers at once (terminate).

const kAccounts = 2 ** 32;
// Accounts a share: a browser may let a terminated worker finish the task it runs
// (Chromium did, shares of 2^24 accounts running 2 s past Cancel), so a share is some
// 0.1 s on a slow core at most.
const kShare = 1 << 20;
// For the tests: the accounts searched, fewer than all (first, last both included).
const searchRange = () => {
  const range = document.documentElement.dataset.searchRange;
  if (!range) return [0, kAccounts - 1];
  const [first, last] = range.split('-').map(Number);
  return [first, last];
};

function seconds(value) {
  if (value < 90) {
    const rounded = Math.round(Math.max(value, 1));
    return 'about ' + rounded + (rounded === 1 ? ' second' : ' seconds');
  }
  return 'about ' + Math.round(value / 60) + ' minutes';
}

function threads() {
  return Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 256));
}

// Find offered for the last conversion's GUIDs, with how long a search would take here
// once measured.
function showSearch() {
  const offer = ++state.offer;
  state.offered = false;
  state.findLabel = 'Find the accounts behind ' +
      (state.guidLines === 1 ? 'this GUID' : 'these ' + count.format(state.guidLines) + ' GUIDs');
  if (state.guidLines === 0 || state.answered) return;
  searchStatus.textContent = '';
  searchCompiled.then(async (module) => {
    state.rate = state.rate || measureRate(module);
    const perWorker = await state.rate;
    if (offer !== state.offer) return;
    // Unmeasured (the probe failed): offered without an estimate.
    if (perWorker) {
      state.findLabel += ' (' + seconds(kAccounts / (perWorker * threads())) + ' on this computer)';
    }
    state.offered = true;
    showFind();
  }, () => {
    if (offer !== state.offer) return;
    searchStatus.textContent = 'Finding the account behind a GUID needs a browser with ' +
        'WebAssembly SIMD; this one converts, but cannot search.';
  });
}

// Find as the state has it: hidden once the GUIDs are answered and while the search runs
// (Cancel instead); enabled only when offered and no job runs.
function showFind() {
  searchRow.hidden = state.guidLines === 0;
  findButton.hidden = state.answered || state.searching !== null;
  cancelButton.hidden = state.searching === null;
  findButton.disabled = !state.offered || state.running !== null;
  findButton.textContent = state.running === 'convert'
      ? 'Find the accounts behind the GUIDs (once converted)' : state.findLabel;
}

// One worker's rate, measured in a worker of its own as vessmark-id measures a thread's;
// null where the probe failed.
function measureRate(module) {
  return new Promise((resolve) => {
    const probe = new Worker(searchUrl);
    /** @param {MessageEvent<FromSearch>} event */
    probe.onmessage = (event) => {
      probe.terminate();
      resolve(event.data.type === 'rate' ? event.data.rate : null);
    };
    probe.onerror = (event) => {
      event.preventDefault();
      probe.terminate();
      resolve(null);
    };
    probe.postMessage({type: 'rate', module});
  });
}

/**
 * @param {ArrayBuffer} digests
 * @param {ArrayBuffer} dayz
 */
function startSearch(digests, dayz) {
  /** @type {SearchRun} */
  const run = {job: state.job, workers: [], accounts: new Map(),
               total: digests.byteLength / 16 + dayz.byteLength / 32,
               first: 0, end: 0, next: 0, done: 0, started: 0};
  state.searching = run;
  begin('search');
  setPhase('searching');
  searchCompiled.then((module) => {
    if (state.searching === run) runSearch(run, module, digests, dayz);
  });
}

/**
 * @param {SearchRun} run
 * @param {WebAssembly.Module} module
 * @param {ArrayBuffer} digests
 * @param {ArrayBuffer} dayz
 */
function runSearch(run, module, digests, dayz) {
  const [first, last] = searchRange();
  run.first = first;
  run.end = last + 1;
  run.next = first;
  run.started = performance.now();
  const give = (worker) => {
    if (run.next >= run.end) return;
    const count = Math.min(kShare - run.next % kShare, run.end - run.next);
    worker.postMessage({type: 'scan', first: run.next, count});
    run.next += count;
  };
  for (let i = 0; i < threads(); ++i) {
    const worker = new Worker(searchUrl);
    worker.onerror = (event) => {
      event.preventDefault();
      cancelSearch('The search stopped: ' + (event.message || 'a worker failed'));
    };
    /** @param {MessageEvent<FromSearch>} event */
    worker.onmessage = (event) => {
      if (state.searching !== run) return;
      const message = event.data;
      if (message.type === 'failed') {
        cancelSearch('The search stopped: ' + message.message);
      } else if (message.type === 'ready') {
        give(worker);
        give(worker);
      } else if (message.type === 'scanned') {
        run.done += message.count;
        for (let j = 0; j < message.found.length; j += 2) {
          run.accounts.set(message.found[j], message.found[j + 1]);
        }
        if (run.accounts.size === run.total || run.done === run.end - run.first) {
          finishSearch(run);
          return;
        }
        give(worker);
        showSearchProgress(run);
      }
    };
    worker.postMessage({type: 'targets', module, digests, dayz});
    run.workers.push(worker);
  }
  showSearchProgress(run);
}

/** @param {SearchRun} run */
function showSearchProgress(run) {
  const share = run.done / (run.end - run.first);
  const elapsed = (performance.now() - run.started) / 1000;
  searchProgress.hidden = false;
  searchProgress.value = share;
  searchProgress.textContent = Math.floor(share * 100) + '%';
  searchStatus.textContent = 'Searching… ' + Math.floor(share * 100) + '%' +
      (share > 0.01 ? ', ' + seconds(elapsed / share * (1 - share)) + ' left' : '') + ', ' +
      count.format(run.accounts.size) + ' of ' + count.format(run.total) + ' found';
}

function stopWorkers() {
  for (const worker of state.searching.workers) worker.terminate();
  state.searching = null;
  searchProgress.hidden = true;
}

/** @param {SearchRun} run */
function finishSearch(run) {
  stopWorkers();
  const answers = new Uint32Array(2 * run.total);
  for (const [target, account] of run.accounts) {
    answers[2 * target] = account;
    answers[2 * target + 1] = 1;
  }
  searchStatus.textContent = count.format(run.accounts.size) + ' of ' + count.format(run.total) +
      (run.total === 1 ? ' GUID' : ' GUIDs') + ' found in ' +
      ((performance.now() - run.started) / 1000).toFixed(1) + ' seconds.';
  state.results = new Map();
  state.busyWhat = 'Converting';
  begin('answer');
  post({type: 'answer', job: state.job, answers: answers.buffer, viewRows: kViewRows},
       [answers.buffer]);
}

// Stops the search, if one runs, saying why: Cancel, or a worker failed.
function cancelSearch(why) {
  if (!state.searching) return;
  stopWorkers();
  showSearch();
  finish();
  searchStatus.textContent = why;
  if (state.phase === 'searching') setPhase('done');
}
