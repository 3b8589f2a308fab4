// The page: takes ids from the text box, a file or the address's #id, hands their bytes
// to the converter in a worker, shows the first lines' forms and offers every line's as
// downloads; finds the accounts behind GUIDs with one search worker per core. It converts
// nothing itself: the module writes every byte it shows or saves.
//
// The build (make_page.py) joins this folder's files, in its order, into one script in
// one closure: this file's constants, elements, state and the rule for its jobs;
// converter.js, the converter worker and the downloads; table.js, the table; search.js,
// the search; link.js, the address's #id; main.js, the events and the start. The
// messages are messages.js's.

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
// The line below the downloads: what a copy did, or what new input ended.
const copyStatus = $('copy-status');
const copyGuids = $('copy-guids');
const downloadGroup = $('downloads');
const searchRow = $('search');
const findButton = $('find');
const cancelButton = $('cancel');
const searchProgress = $('search-progress');
const searchStatus = $('search-status');
const count = new Intl.NumberFormat('en');

// A module inlined gzip-compressed (and base64 on top), the page's bulk: its bytes.
function unpack(id) {
  const text = atob($(id).textContent.trim());
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) packed[i] = text.charCodeAt(i);
  return new Response(new Blob([packed]).stream().pipeThrough(
      new DecompressionStream('gzip'))).arrayBuffer();
}

// A worker's address, from the source the page holds inline.
function workerUrl(id) {
  return URL.createObjectURL(new Blob([$(id).textContent], {type: 'text/javascript'}));
}

const compiled = unpack('module').then((bytes) => WebAssembly.compile(bytes));
const converterUrl = workerUrl('converter-source');
// The search's module, apart from the converter's: it uses WebAssembly SIMD, and a
// browser without it refuses the whole module, so only the search is lost there. (No
// plain-integer module beside it: every browser of the last years has SIMD, and one
// would cost the page a fifth of its bytes for a search four times slower.)
const searchCompiled = unpack('search-module').then((bytes) => {
  if (!WebAssembly.validate(bytes)) throw new Error('no SIMD');
  return WebAssembly.compile(bytes);
});
searchCompiled.catch(() => {});
const searchUrl = workerUrl('search-source');

/**
 * A search running: its workers, the accounts handed out and found.
 * @typedef {object} SearchRun
 * @property {number} job  the conversion whose GUIDs it searches
 * @property {Worker[]} workers
 * @property {Map<number, number>} accounts  target -> account, those found
 * @property {number} total  targets
 * @property {number} first  the accounts searched: first .. end - 1
 * @property {number} end
 * @property {number} next  the first account not yet handed to a worker
 * @property {number} done  accounts scanned
 * @property {number} started  performance.now() at the start
 */

/**
 * Everything the script changes as it runs. The document shows it; nothing is read back
 * from the document.
 * @typedef {object} PageState
 * @property {string} phase  'loading', 'idle', 'busy', 'done', 'searching' or 'failed':
 *     shown as the root's data-state for the tests and scripts/bench to wait on (they
 *     write it too, to mark a wait's start: the script never reads it back)
 * @property {Format[]} formats  the module's, in its order, once the converter is ready
 * @property {HTMLButtonElement[]} downloads  a button a format
 * @property {Worker | null} converter
 * @property {Promise<void> | null} converterReady  the module posted to it
 * @property {boolean} busy  the converter works on a request: it is started afresh when
 *     new input ends the job
 * @property {string | null} running  the page's job, one at a time (see begin): 'convert'
 *     (new input: from the first key typed), 'guids' (Find: the GUIDs read), 'search' (its
 *     workers), 'answer' (the lines converted with the accounts found), 'export' (a
 *     download's format written); null: none
 * @property {number} exporting  the format an export writes
 * @property {number} job  the current conversion; messages of another are dropped
 * @property {string} busyWhat  what the progress says it does
 * @property {File | null} file  the file opened; null: the text box is the input
 * @property {string | null} typed  the text the current job converts, when from the box
 * @property {number} timer  the pause after typing before the box is converted
 * @property {Blob | null} guids  the GUIDs of the last conversion
 * @property {Map<number, Blob>} results  format -> Blob, of the last conversion
 * @property {string} summaryText  the last conversion's summary
 * @property {string[]} captions  the table's form columns
 * @property {string[]} records  the view's records of the lines the table may show
 * @property {number} lines  lines in the last conversion
 * @property {number} guidLines  GUID lines in the last conversion
 * @property {boolean} answered  its GUIDs are answered: the rows show the search's result
 * @property {Promise<number | null> | null} rate  accounts a second one search worker
 *     scans (null: the probe failed)
 * @property {number} offer  the search offers made: an estimate for an older one is
 *     dropped
 * @property {string} findLabel  Find's name for the last conversion's GUIDs
 * @property {boolean} offered  Find may be clicked once no job runs: the search's module
 *     is ready and the estimate made
 * @property {SearchRun | null} searching
 */

/** @type {PageState} */
const state = {
  phase: 'loading',
  formats: [],
  downloads: [],
  converter: null,
  converterReady: null,
  busy: false,
  running: null,
  exporting: 0,
  job: 0,
  busyWhat: 'Converting',
  file: null,
  typed: null,
  timer: 0,
  guids: null,
  results: new Map(),
  summaryText: '',
  captions: [],
  records: [],
  lines: 0,
  guidLines: 0,
  answered: false,
  rate: null,
  offer: 0,
  findLabel: '',
  offered: false,
  searching: null,
};

/** @param {string} phase */
function setPhase(phase) {
  state.phase = phase;
  document.documentElement.dataset.state = phase;
}

// The page's jobs are one at a time: a conversion of new input; Find, from reading the
// GUIDs through the search to the lines converted with its answers; a download's export.
// New input (a key typed, a file, a link) is never refused: it ends the job running and
// says what it ended below the downloads. Any other job is refused while one runs, and
// its button shows it: disabled (Find, while new input converts, named for no GUIDs: it
// has none yet). So no job runs on a converter started afresh without the input, and
// nothing shown or saved is of input other than the page's.
/** @param {string} job */
function begin(job) {
  state.running = job;
  showControls();
}

function finish() {
  state.running = null;
  showControls();
}

// New input ends the job running. The converter, which holds the input that job needs,
// is started afresh where it works on one; the search's workers are stopped. A
// conversion ended keeps what its own input ended said; nothing ended, nothing is said.
function endForNewInput() {
  const job = state.running;
  if (state.busy) {
    state.busy = false;
    state.converter.terminate();
    startConverter();
  }
  if (state.searching) stopWorkers();
  state.running = null;
  if (job === 'convert') return;
  copyStatus.textContent = job === null ? '' : job === 'export'
      ? 'The ' + state.formats[state.exporting].name + ' download was cancelled: the input changed.'
      : 'The search was cancelled: the input changed.';
}

// The buttons as the state has them: a download needs the current input's conversion and
// no job running; Find, its GUIDs unanswered (showFind).
function showControls() {
  const ready = state.running === null && state.guids !== null && state.lines !== 0;
  for (const button of state.downloads) button.disabled = !ready;
  copyGuids.disabled = state.guids === null || state.lines === 0;
  showFind();
}
