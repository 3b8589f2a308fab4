'use strict';
// The page: takes ids from the text box or a file, hands their bytes to the converter
// in a worker, shows the first lines' forms and offers every line's as downloads. It
// converts nothing itself: the module writes every byte it shows or saves.
(() => {
  const kViewRows = 1000;
  const kRowsAtOnce = 200;
  // How long typing may pause before the box is converted again: one conversion for a
  // burst of input events, not one per key.
  const kInputPause = 120;

  const $ = (id) => document.getElementById(id);
  const box = $('ids');
  const picker = $('file');
  const sourceNote = $('source');
  const summary = $('summary');
  const progress = $('progress');
  const head = $('head');
  const rows = $('rows');
  const columns = $('columns');
  const scroller = $('scroller');
  const more = $('more');
  const guidBox = $('guids');
  const copyStatus = $('copy-status');
  const copyGuids = $('copy-guids');
  const downloadGroup = $('downloads');
  const searchRow = $('search');
  const findButton = $('find');
  const cancelButton = $('cancel');
  const searchProgress = $('search-progress');
  const searchStatus = $('search-status');
  // The module's formats, in its order, and a button for each: made when the first
  // worker is ready, from what the module lists.
  let formats = [];
  let downloads = [];
  const count = new Intl.NumberFormat('en');

  // The module is inlined gzip-compressed (and base64 on top), the page's bulk.
  const moduleText = atob($('module').textContent.trim());
  const packed = new Uint8Array(moduleText.length);
  for (let i = 0; i < moduleText.length; ++i) packed[i] = moduleText.charCodeAt(i);
  const compiled = new Response(new Blob([packed]).stream().pipeThrough(
      new DecompressionStream('gzip'))).arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  const workerUrl = URL.createObjectURL(
      new Blob([$('worker-source').textContent], {type: 'text/javascript'}));
  // The search's module, apart from the converter's: it uses WebAssembly SIMD, and a
  // browser without it refuses the whole module, so only the search is lost there. (No
  // plain-integer module beside it: every browser of the last years has SIMD, and one
  // would cost the page a fifth of its bytes for a search four times slower.)
  const searchText = atob($('search-module').textContent.trim());
  const searchPacked = new Uint8Array(searchText.length);
  for (let i = 0; i < searchText.length; ++i) searchPacked[i] = searchText.charCodeAt(i);
  const searchCompiled = new Response(new Blob([searchPacked]).stream().pipeThrough(
      new DecompressionStream('gzip'))).arrayBuffer().then((bytes) => {
    if (!WebAssembly.validate(bytes)) throw new Error('no SIMD');
    return WebAssembly.compile(bytes);
  });
  searchCompiled.catch(() => {});

  let worker = null;
  let workerReady = null;
  let busy = false;
  let job = 0;
  let file = null;      // the File opened; null: the text box is the input
  let guids = null;     // the GUIDs Blob of the last conversion
  let results = new Map();  // format -> Blob, for the last conversion
  let captions = [];
  let timer = 0;
  let records = [];  // the view's records of the lines the table may show
  let busyWhat = 'Converting';
  let summaryText = '';
  let guidLines = 0;     // GUID lines in the last conversion
  let answered = false;  // its GUIDs are answered: the rows show the search's result
  let rate = null;       // accounts a second one search worker scans, once measured
  let searching = null;  // the search running: its workers and counts

  function setState(state) {
    document.documentElement.dataset.state = state;
  }

  function startWorker() {
    worker = new Worker(workerUrl);
    worker.onmessage = onWorkerMessage;
    worker.onerror = (event) => {
      event.preventDefault();
      failed(event.message || 'the worker stopped');
    };
    const started = worker;
    // A module that cannot be compiled is reported once, below.
    workerReady = compiled.then((module) => started.postMessage({type: 'module', module}),
                                () => {});
  }

  function post(message, transfer) {
    // A conversion still running is of input that no longer matters: start afresh.
    if (busy) {
      worker.terminate();
      startWorker();
    }
    busy = true;
    const to = worker;
    workerReady.then(() => to.postMessage(message, transfer || []));
  }

  function failed(message) {
    busy = false;
    worker.terminate();
    startWorker();
    progress.hidden = true;
    summary.textContent = 'The converter failed: ' + message;
    setState('failed');
  }

  // The worker reads a file itself: the page never holds its bytes.
  function input() {
    if (file) return {source: file, size: file.size, transfer: []};
    const bytes = new TextEncoder().encode(box.value).buffer;
    return {source: bytes, size: bytes.byteLength, transfer: [bytes]};
  }

  function convert() {
    clearTimeout(timer);
    cancelSearch('');
    ++job;
    guids = null;
    results = new Map();
    for (const button of downloads) button.disabled = true;
    copyGuids.disabled = true;
    const {source, size, transfer} = input();
    busyWhat = 'Converting';
    showProgress(busyWhat, 0, size);
    setState('busy');
    post({type: 'convert', job, source, viewRows: kViewRows}, transfer);
  }

  function showProgress(what, done, total) {
    const share = total === 0 ? 1 : done / total;
    progress.hidden = false;
    progress.value = share;
    progress.textContent = Math.floor(share * 100) + '%';
    summary.textContent = what + '… ' + Math.floor(share * 100) + '%';
  }

  function onWorkerMessage(event) {
    const message = event.data;
    if (message.type === 'ready') {
      // The page is ready once its first worker is: until then a conversion waits.
      if (!formats.length) showFormats(message.formats);
      if (document.documentElement.dataset.state === 'loading') setState('idle');
      return;
    }
    if (message.job !== job) return;
    if (message.type === 'progress') {
      showProgress(busyWhat, message.done, message.total);
    } else if (message.type === 'converted') {
      busy = false;
      showConverted(message);
    } else if (message.type === 'guids') {
      busy = false;
      startSearch(message.digests);
    } else if (message.type === 'exported') {
      busy = false;
      results.set(message.format, message.blob);
      for (const button of downloads) button.disabled = false;
      progress.hidden = true;
      summary.textContent = summaryText;
      setState('done');
      save(message.format);
    } else if (message.type === 'failed') {
      failed(message.message);
    }
  }

  // A download button for each format the module writes; the first is the GUIDs the
  // page shows beside the table.
  function showFormats(list) {
    formats = list;
    downloads = formats.map((format, index) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = format.name;
      button.disabled = guids === null;
      button.addEventListener('click', () => download(index));
      return button;
    });
    downloadGroup.append(...downloads);
  }

  function showHead(text) {
    const names = text.split('\t');
    if (names.join('\t') === captions.join('\t')) return;
    captions = names;
    const cells = ['Line', 'Input'].concat(captions).map((name) => {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = name;
      return th;
    });
    head.replaceChildren(...cells);
  }

  function cell(tag, text, className) {
    const element = document.createElement(tag);
    element.textContent = text;
    if (className) element.className = className;
    element.tabIndex = -1;
    return element;
  }

  // The converter's reasons are the command line's; where one names --find-guids, the
  // page names its own search instead.
  function pageReason(reason) {
    return reason.replace(/(vessmark-id )?--find-guids/, 'the Find button above');
  }

  // One row of the table from the view's record of a line: the input as a terminal would
  // show it, a mark ('+' converted, '!' rejected, '-' blank or a comment), then every
  // form or the reason.
  function row(record, index) {
    const fields = record.split('\t');
    const tr = document.createElement('tr');
    const number = cell('th', count.format(index + 1));
    number.scope = 'row';
    tr.append(number, cell('td', fields[0], 'input'));
    const mark = fields[1][0];
    if (mark === '+') {
      for (const value of fields.slice(2)) tr.append(cell('td', value, value ? 'value' : ''));
    } else if (mark === '!') {
      tr.className = 'rejected';
      // Wrapped beside the input, not stretched across every column.
      const reason = cell('td', '', 'reason');
      const text = document.createElement('span');
      text.textContent = 'Rejected: ' + pageReason(fields[2]);
      reason.append(text);
      reason.colSpan = captions.length;
      tr.append(reason);
    } else {
      tr.className = 'blank';
      const empty = cell('td', '', '');
      empty.colSpan = captions.length;
      tr.append(empty);
    }
    // A GUID's line: marked, answered or not.
    if (fields[1][1] === 'g') tr.classList.add('guid');
    return tr;
  }

  // The rows are made as they come into view, a few hundred at a time: a thousand at once
  // would hold the page for a third of a second.
  function showRows(view) {
    records = view.split('\n');
    records.pop();
    fixColumns(records);
    rows.replaceChildren();
    showMoreRows();
    const first = rows.querySelector('td.value') || rows.querySelector('td, th');
    if (first) first.tabIndex = 0;
  }

  function showMoreRows(all) {
    const shown = rows.rows.length;
    const end = all ? records.length : Math.min(records.length, shown + kRowsAtOnce);
    const fragment = document.createDocumentFragment();
    for (let index = shown; index < end; ++index) fragment.append(row(records[index], index));
    rows.append(fragment);
  }

  // A thousand rows laid out by their contents cost the browser a third of a second; the
  // values are monospace, so each column's width is known from its longest value and
  // the table is laid out fixed.
  function fixColumns(records) {
    const longest = captions.map((caption) => caption.length + 1);
    for (const record of records) {
      const fields = record.split('\t');
      if (fields[1][0] !== '+') continue;
      for (let i = 2; i < fields.length; ++i) longest[i - 2] = Math.max(longest[i - 2], fields[i].length);
    }
    const digits = Math.max('Line'.length, String(records.length).length);
    const widths = ['calc(' + digits + 'ch + 1rem)', '18rem']
        .concat(longest.map((length) => 'calc(' + length + 'ch + 1rem)'));
    const cols = widths.map((width) => {
      const col = document.createElement('col');
      col.style.width = width;
      return col;
    });
    columns.replaceChildren(...cols);
  }

  function showConverted(message) {
    guids = message.guids;
    // What the conversion alone took, for scripts/bench to read.
    document.documentElement.dataset.convertMs = message.elapsed.toFixed(1);
    showHead(message.captions);
    showRows(message.view);
    const blank = message.lines - message.converted - message.rejected;
    summaryText = count.format(message.lines) + (message.lines === 1 ? ' line: ' : ' lines: ') +
        count.format(message.converted) + ' converted, ' + count.format(message.rejected) +
        ' rejected, ' + count.format(blank) + ' blank or comments.';
    if (message.lines > kViewRows) {
      more.hidden = false;
      more.textContent = 'The table and the GUIDs below show the first ' + count.format(kViewRows) +
          ' of ' + count.format(message.lines) + ' lines; the downloads hold every line.';
    } else {
      more.hidden = true;
    }
    guidBox.value = message.guidHead;
    progress.hidden = true;
    summary.textContent = summaryText;
    for (const button of downloads) button.disabled = message.lines === 0;
    copyGuids.disabled = message.lines === 0;
    guidLines = message.guidLines;
    answered = message.answered;
    showSearch();
    setState('done');
  }

  // The search: the converter gives the GUIDs' digests (vessmark-id --find-guids'
  // batch), one worker per core scans shares of the accounts with the search's module,
  // and the accounts found go back to the converter, which converts every line again
  // with them. Each worker is handed a share at a time, and one more as each is done:
  // a slower core takes fewer. Cancel ends the workers at once (terminate).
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
    if (value < 90) return 'about ' + Math.round(Math.max(value, 1)) + ' seconds';
    return 'about ' + Math.round(value / 60) + ' minutes';
  }

  function threads() {
    return Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 256));
  }

  function showSearch() {
    searchRow.hidden = guidLines === 0;
    findButton.hidden = answered;
    if (searchRow.hidden || answered || searching) return;
    searchStatus.textContent = '';
    findButton.disabled = true;
    const what = 'Find the accounts behind ' +
        (guidLines === 1 ? 'this GUID' : 'these ' + count.format(guidLines) + ' GUIDs');
    findButton.textContent = what;
    searchCompiled.then(async (module) => {
      rate = rate || measureRate(module);
      const perWorker = await rate;
      if (searching || findButton.textContent.indexOf(what) !== 0) return;
      findButton.textContent = what + ' (' + seconds(kAccounts / (perWorker * threads())) +
          ' on this computer)';
      findButton.disabled = searching !== null;
    }, () => {
      findButton.textContent = what;
      searchStatus.textContent = 'Finding the account behind a GUID needs a browser with ' +
          'WebAssembly SIMD; this one converts, but cannot search.';
    });
  }

  // One worker's rate, measured as vessmark-id measures its own: a short timed scan.
  function measureRate(module) {
    return new Promise((resolve) => {
      const probe = new Worker(workerUrl);
      probe.onmessage = (event) => {
        probe.terminate();
        resolve(event.data.rate);
      };
      probe.postMessage({type: 'search-module', module, digests: new ArrayBuffer(16),
                         measure: true});
    });
  }

  function startSearch(digests) {
    if (searching) return;
    const run = {job, workers: [], accounts: new Map(), total: digests.byteLength / 16};
    searching = run;
    // A download now would restart the converter, which holds the input for the answer.
    for (const button of downloads) button.disabled = true;
    setState('searching');
    searchCompiled.then((module) => {
      if (searching === run) runSearch(module, digests);
    });
  }

  function runSearch(module, digests) {
    const run = searching;
    const [first, last] = searchRange();
    run.first = first;
    run.end = last + 1;
    run.next = first;
    run.done = 0;
    run.started = performance.now();
    const give = (worker) => {
      if (run.next >= run.end) return;
      const count = Math.min(kShare - run.next % kShare, run.end - run.next);
      worker.postMessage({type: 'scan', first: run.next, count});
      run.next += count;
    };
    for (let i = 0; i < threads(); ++i) {
      const worker = new Worker(workerUrl);
      worker.onerror = (event) => {
        event.preventDefault();
        cancelSearch('The search stopped: ' + (event.message || 'a worker failed'));
      };
      worker.onmessage = (event) => {
        if (searching !== run) return;
        const message = event.data;
        if (message.type === 'failed') {
          cancelSearch('The search stopped: ' + message.message);
          return;
        }
        if (message.type === 'rate') {
          give(worker);
          give(worker);
          return;
        }
        run.done += message.count;
        for (let j = 0; j < message.found.length; j += 2) {
          run.accounts.set(message.found[j], message.found[j + 1]);
        }
        if (run.accounts.size === run.total || run.done === run.end - run.first) {
          finishSearch();
          return;
        }
        give(worker);
        showSearchProgress();
      };
      worker.postMessage({type: 'search-module', module, digests});
      run.workers.push(worker);
    }
    showSearchProgress();
  }

  function showSearchProgress() {
    const run = searching;
    const share = run.done / (run.end - run.first);
    const elapsed = (performance.now() - run.started) / 1000;
    findButton.hidden = true;
    cancelButton.hidden = false;
    searchProgress.hidden = false;
    searchProgress.value = share;
    searchProgress.textContent = Math.floor(share * 100) + '%';
    searchStatus.textContent = 'Searching… ' + Math.floor(share * 100) + '%' +
        (share > 0.01 ? ', ' + seconds(elapsed / share * (1 - share)) + ' left' : '') + ', ' +
        count.format(run.accounts.size) + ' of ' + count.format(run.total) + ' found';
  }

  function stopWorkers() {
    for (const worker of searching.workers) worker.terminate();
    searching = null;
    findButton.hidden = answered;
    cancelButton.hidden = true;
    searchProgress.hidden = true;
  }

  function finishSearch() {
    const run = searching;
    stopWorkers();
    const answers = new Uint32Array(2 * run.total);
    for (const [target, account] of run.accounts) {
      answers[2 * target] = account;
      answers[2 * target + 1] = 1;
    }
    searchStatus.textContent = count.format(run.accounts.size) + ' of ' + count.format(run.total) +
        (run.total === 1 ? ' GUID' : ' GUIDs') + ' found in ' +
        ((performance.now() - run.started) / 1000).toFixed(1) + ' seconds.';
    results = new Map();
    busyWhat = 'Converting';
    post({type: 'answer', job, answers: answers.buffer, viewRows: kViewRows}, [answers.buffer]);
  }

  // Stops the search, if one runs, saying why (nothing: the input changed).
  function cancelSearch(why) {
    if (!searching) return;
    stopWorkers();
    for (const button of downloads) button.disabled = guids === null;
    showSearch();
    searchStatus.textContent = why;
    if (document.documentElement.dataset.state === 'searching') setState('done');
  }

  findButton.addEventListener('click', () => {
    if (searching || !guidLines) return;
    findButton.disabled = true;
    searchStatus.textContent = 'Reading the GUIDs…';
    post({type: 'guids', job});
  });
  cancelButton.addEventListener('click', () => cancelSearch('Search cancelled.'));

  function baseName() {
    if (!file) return 'vessmark-id';
    return file.name.replace(/\.[^.]*$/, '') || 'vessmark-id';
  }

  function save(format) {
    const blob = format === 0 ? guids : results.get(format);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = baseName() + formats[format].suffix;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function download(format) {
    if (format === 0 || results.has(format)) {
      save(format);
      return;
    }
    // One at a time: a second would restart the worker, which holds the input's bytes.
    for (const button of downloads) button.disabled = true;
    busyWhat = 'Writing ' + formats[format].name;
    showProgress(busyWhat, 0, 1);
    setState('busy');
    post({type: 'export', job, format});
  }

  async function copy(text, what) {
    copyStatus.textContent = '';
    try {
      await navigator.clipboard.writeText(text);
      copyStatus.textContent = 'Copied ' + what + '.';
    } catch (error) {
      copyStatus.textContent = 'Not copied: ' + (error.message || error);
    }
  }

  function copyCell(td) {
    if (!td.classList.contains('value')) return;
    const column = td.cellIndex - 2;
    const line = td.parentElement.firstChild.textContent;
    copy(td.textContent, 'line ' + line + "'s " + captions[column].replace(/:$/, ''));
  }

  function openFile(chosen) {
    file = chosen;
    box.value = '';
    sourceNote.textContent = chosen.name + ', ' + count.format(chosen.size) +
        ' bytes. Typing in the box converts the box instead.';
    convert();
  }

  // Moves the one focusable cell of the grid with the arrow keys, Home and End.
  function moveFocus(from, key, ctrl) {
    const tr = from.parentElement;
    if (key === 'End' && ctrl) showMoreRows(true);
    if (key === 'ArrowDown' && !tr.nextElementSibling) showMoreRows(false);
    const rowList = rows.rows;
    let target = null;
    if (key === 'ArrowRight') target = from.nextElementSibling;
    else if (key === 'ArrowLeft') target = from.previousElementSibling;
    else if (key === 'Home') target = ctrl ? rowList[0].cells[0] : tr.cells[0];
    else if (key === 'End') {
      const last = ctrl ? rowList[rowList.length - 1] : tr;
      target = last.cells[last.cells.length - 1];
    } else if (key === 'ArrowDown' || key === 'ArrowUp') {
      const next = key === 'ArrowDown' ? tr.nextElementSibling : tr.previousElementSibling;
      if (next) target = next.cells[Math.min(from.cellIndex, next.cells.length - 1)];
    }
    if (!target) return false;
    from.tabIndex = -1;
    target.tabIndex = 0;
    target.focus();
    return true;
  }

  box.addEventListener('input', () => {
    if (file) {
      file = null;
      // Emptied, so that choosing the same file again is a change, and is converted.
      picker.value = '';
      sourceNote.textContent = 'Or drop a file (UTF-8 or UTF-16) on the page.';
    }
    clearTimeout(timer);
    timer = setTimeout(convert, kInputPause);
  });
  picker.addEventListener('change', () => {
    if (picker.files.length) openFile(picker.files[0]);
  });
  document.addEventListener('dragover', (event) => {
    if (!event.dataTransfer.types.includes('Files')) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', (event) => {
    if (!event.relatedTarget) document.body.classList.remove('dropping');
  });
  document.addEventListener('drop', (event) => {
    document.body.classList.remove('dropping');
    if (!event.dataTransfer.files.length) return;
    event.preventDefault();
    picker.value = '';
    openFile(event.dataTransfer.files[0]);
  });
  copyGuids.addEventListener('click', async () => {
    if (guids) copy(await guids.text(), 'every GUID');
  });
  scroller.addEventListener('scroll', () => {
    const left = scroller.scrollHeight - scroller.scrollTop - scroller.clientHeight;
    if (left < scroller.clientHeight && rows.rows.length < records.length) showMoreRows(false);
  });
  rows.addEventListener('click', (event) => {
    const td = event.target.closest('td, th');
    if (!td) return;
    for (const focused of rows.querySelectorAll('[tabindex="0"]')) focused.tabIndex = -1;
    td.tabIndex = 0;
    copyCell(td);
  });
  rows.addEventListener('keydown', (event) => {
    const td = event.target.closest('td, th');
    if (!td) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      copyCell(td);
    } else if (moveFocus(td, event.key, event.ctrlKey)) {
      event.preventDefault();
    }
  });

  compiled.catch((error) => {
    // No WebAssembly, or no DecompressionStream: nothing here can work.
    summary.textContent = 'This browser cannot run the converter: ' + error.message;
    box.disabled = true;
    picker.disabled = true;
    setState('failed');
  });
  setState('loading');
  startWorker();
  if (box.value) convert();
})();
