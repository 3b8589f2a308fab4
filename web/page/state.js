// The page: takes ids from the text box, a file or the address's #id, hands their bytes
// to the converter in a worker, shows the first lines' forms and offers every line's as
// downloads; finds the accounts behind GUIDs with one search worker per core. It converts
// nothing itself: the module writes every byte it shows or saves.
//
// The build (make_page.py) joins this folder's files, in its order, into one script in
// one closure: this file's constants, elements and state; converter.js, the converter
// worker and the downloads; table.js, the table; search.js, the search; link.js, the
// address's #id; main.js, the events and the start. The messages are messages.js's.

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
 * @property {boolean} busy  the converter works on a request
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
 * @property {number} guidLines  GUID lines in the last conversion
 * @property {boolean} answered  its GUIDs are answered: the rows show the search's result
 * @property {Promise<number | null> | null} rate  accounts a second one search worker
 *     scans (null: the probe failed)
 * @property {number} offer  the search offers made: an estimate for an older one is
 *     dropped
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
  guidLines: 0,
  answered: false,
  rate: null,
  offer: 0,
  searching: null,
};

/** @param {string} phase */
function setPhase(phase) {
  state.phase = phase;
  document.documentElement.dataset.state = phase;
}
