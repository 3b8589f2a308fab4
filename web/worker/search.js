// A search worker: the search's module (web/search_exports.cpp) scans the shares of the
// accounts the page hands it, or measures how fast it scans. Its messages, ToSearch in and
// FromSearch out, are messages.js's.

let search = null;

function instantiate(module) {
  // The module's one import: the clock its rate is measured with.
  search = new WebAssembly.Instance(module, {page: {now: () => performance.now()}}).exports;
  search._initialize();
}

// Accounts first .. first + count - 1, an upper half (65,536 accounts) a call: the
// browser's optimised code, once ready, takes over at the next call, never within one.
function scan(first, count) {
  const end = first + count;
  for (let at = first; at < end; at += 65536) search.vs_scan(at, Math.min(65536, end - at));
}

/** @param {ToSearch} message */
function handle(message) {
  if (message.type === 'rate') {
    instantiate(message.module);
    // The widest lanes (0xFFFFFFFF: past the table's last row).
    postMessage({type: 'rate', rate: search.vs_rate(0xFFFFFFFF)});
  } else if (message.type === 'targets') {
    instantiate(message.module);
    // The widest lanes, then the targets: at most 64 bytes each, besides the fixed part.
    const digests = new Uint8Array(message.digests);
    const dayz = new Uint8Array(message.dayz);
    // The area first: making it may grow the memory, which detaches the buffer before.
    const area = search.vs_targets(digests.length / 16);
    new Uint8Array(search.memory.buffer, area, digests.length).set(digests);
    const dayzArea = search.vs_dayz_targets(dayz.length / 32);
    new Uint8Array(search.memory.buffer, dayzArea, dayz.length).set(dayz);
    search.vs_prepare(0xFFFFFFFF);
    postMessage({type: 'ready'});
  } else if (message.type === 'scan') {
    scan(message.first, message.count);
    const found = [];
    for (let taken; (taken = search.vs_take_found()) !== 0;) {
      found.push(...new Uint32Array(search.memory.buffer, search.vs_taken(), 2 * taken));
    }
    postMessage({type: 'scanned', first: message.first, count: message.count, found});
  }
}

/** @param {MessageEvent<ToSearch>} event */
onmessage = (event) => {
  try {
    handle(event.data);
  } catch (error) {
    postMessage({type: 'failed', message: String(error && error.message || error)});
  }
};
