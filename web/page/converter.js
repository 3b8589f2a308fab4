// The converter worker (worker/converter.js): one at a time, started afresh when new
// input ends the job it works on; the conversions, the summary and the downloads.

function startConverter() {
  const started = new Worker(converterUrl);
  state.converter = started;
  started.onmessage = onConverterMessage;
  started.onerror = (event) => {
    event.preventDefault();
    failed(event.message || 'the worker stopped');
  };
  // A module that cannot be compiled is reported once, in main.js.
  state.converterReady = compiled.then((module) => started.postMessage({type: 'module', module}),
                                       () => {});
}

/**
 * @param {ToConverter} message
 * @param {Transferable[]} [transfer]
 */
function post(message, transfer) {
  state.busy = true;
  const to = state.converter;
  state.converterReady.then(() => to.postMessage(message, transfer || []));
}

// The converter started afresh has no input: nothing of the last one is shown or offered.
function failed(message) {
  state.busy = false;
  state.converter.terminate();
  startConverter();
  state.guids = null;
  state.lines = state.guidLines = 0;
  state.answered = false;
  showRows('');
  guidBox.value = '';
  more.hidden = progress.hidden = true;
  summary.textContent = 'The converter failed: ' + message;
  finish();
  setPhase('failed');
}

// The worker reads a file itself: the page never holds its bytes.
function input() {
  if (state.file) return {source: state.file, size: state.file.size, transfer: []};
  const bytes = new TextEncoder().encode(box.value).buffer;
  return {source: bytes, size: bytes.byteLength, transfer: [bytes]};
}

// The input changed (a key typed, before its conversion): whatever runs ends, and no other
// job starts until it is converted.
function changed() {
  endForNewInput();
  ++state.job;
  state.guids = null;
  state.results = new Map();
  begin('convert');
}

function convert() {
  clearTimeout(state.timer);
  changed();
  state.typed = state.file ? null : box.value;
  const {source, size, transfer} = input();
  state.busyWhat = 'Converting';
  showProgress(state.busyWhat, 0, size);
  setPhase('busy');
  post({type: 'convert', job: state.job, source, viewRows: kViewRows}, transfer);
}

function showProgress(what, done, total) {
  const share = total === 0 ? 1 : done / total;
  progress.hidden = false;
  progress.value = share;
  progress.textContent = Math.floor(share * 100) + '%';
  summary.textContent = what + '… ' + Math.floor(share * 100) + '%';
}

/** @param {MessageEvent<FromConverter>} event */
function onConverterMessage(event) {
  const message = event.data;
  if (message.type === 'ready') {
    // The page is ready once its first worker is: until then a conversion waits.
    if (!state.formats.length) showFormats(message.formats);
    if (state.phase === 'loading') setPhase('idle');
    return;
  }
  if (message.job !== state.job) return;
  if (message.type === 'progress') {
    showProgress(state.busyWhat, message.done, message.total);
  } else if (message.type === 'converted') {
    state.busy = false;
    showConverted(message);
  } else if (message.type === 'digests') {
    state.busy = false;
    startSearch(message.digests, message.dayz);
  } else if (message.type === 'exported') {
    state.busy = false;
    state.results.set(message.format, message.blob);
    finish();
    progress.hidden = true;
    summary.textContent = state.summaryText;
    setPhase('done');
    save(message.format);
  } else if (message.type === 'failed') {
    failed(message.message);
  }
}

// A download button for each format the module writes; the first is the GUIDs the
// page shows beside the table.
/** @param {Format[]} list */
function showFormats(list) {
  state.formats = list;
  state.downloads = list.map((format, index) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = format.name;
    button.addEventListener('click', () => download(index));
    return button;
  });
  downloadGroup.append(...state.downloads);
  showControls();
}

/** @param {ConvertedMessage} message */
function showConverted(message) {
  state.guids = message.guids;
  // What the conversion alone took, for scripts/bench to read.
  document.documentElement.dataset.convertMs = message.elapsed.toFixed(1);
  showHead(message.captions);
  showRows(message.view);
  const blank = message.lines - message.converted - message.rejected;
  state.summaryText = count.format(message.lines) + (message.lines === 1 ? ' line: ' : ' lines: ') +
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
  summary.textContent = state.summaryText;
  state.lines = message.lines;
  state.guidLines = message.guidLines;
  state.answered = message.answered;
  followLink(message);
  showSearch();
  finish();
  setPhase('done');
}

function baseName() {
  if (!state.file) return 'vessmark-id';
  return state.file.name.replace(/\.[^.]*$/, '') || 'vessmark-id';
}

function save(format) {
  const blob = format === 0 ? state.guids : state.results.get(format);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = baseName() + state.formats[format].suffix;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function download(format) {
  if (state.running !== null || state.guids === null) return;
  if (format === 0 || state.results.has(format)) {
    save(format);
    return;
  }
  state.exporting = format;
  begin('export');
  state.busyWhat = 'Writing ' + state.formats[format].name;
  showProgress(state.busyWhat, 0, 1);
  setPhase('busy');
  post({type: 'export', job: state.job, format});
}
