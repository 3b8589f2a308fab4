'use strict';
// The page's converter, off the main thread: the WebAssembly module converts the bytes
// it is given, chunk by chunk, and the results go back as Blobs, so a million lines
// never stall the page. Messages in:
//   {type: 'module', module}                         the compiled converter
//   {type: 'convert', job, source, viewRows}         the GUIDs of every line, and every
//                                                    form of the first viewRows lines;
//                                                    source an ArrayBuffer or a File
//   {type: 'export', job, format}                    the format vm_formats lists at
//                                                    that index, of the last bytes
//                                                    converted
// and out:
//   {type: 'ready', formats}                         the module instantiated, warmed up;
//                                                    formats: its [{name, suffix, mime}],
//                                                    the first the GUIDs
//   {type: 'progress', job, done, total}             bytes converted so far
//   {type: 'converted', job, ..., guids, elapsed}    elapsed: the conversion's
//                                                    milliseconds, for scripts/bench
//   {type: 'exported', job, format, blob}
//   {type: 'failed', job, message}
// The GUID search, through the same converter (vessmark-id --find-guids' GuidBatch):
//   {type: 'guids', job}                             the last bytes converted, their
//                                                    GUIDs out as {type: 'guids', job,
//                                                    digests}: 16 bytes each, in order
//   {type: 'answer', job, answers, viewRows}         answers: a Uint32Array, account and
//                                                    found (1) or not (0) per GUID; every
//                                                    line converted again with them, out
//                                                    as 'converted'; exports after it
//                                                    write the same
// A search worker runs the other module, the search's, on shares of the accounts:
//   {type: 'search-module', module, digests,         out: {type: 'rate', rate}: ready,
//    measure}                                        and where measure is set the
//                                                    accounts a second, measured as
//                                                    vessmark-id measures it
//   {type: 'scan', first, count}                     out: {type: 'scanned', first, count,
//                                                    found}: found, target and account
//                                                    pairs, each target once

const kChunk = 1 << 20;
let exports = null;
let ready = null;
let source = new Uint8Array(0);
let formats = [];
let answered = false;  // the last conversion's GUIDs are answered: vm_guids_convert
let search = null;     // a search worker's module

function text(pointer, size) {
  return new TextDecoder().decode(new Uint8Array(exports.memory.buffer, pointer, size));
}

// Runs every byte of source through the converter in format; returns the output as
// Blob parts, taken out of the module's memory after each chunk so that it stays small.
function run(job, format, viewRows, chunk = kChunk) {
  const parts = [];
  const take = () => {
    const size = exports.vm_output_size();
    if (size !== 0) {
      parts.push(new Uint8Array(exports.memory.buffer, exports.vm_output(), size).slice());
      exports.vm_output_clear();
    }
  };
  if (answered) {
    exports.vm_guids_convert(format, viewRows);
    take();
    return parts;
  }
  exports.vm_begin(format, viewRows);
  let reported = 0;
  for (let done = 0; done < source.length;) {
    const size = Math.min(chunk, source.length - done);
    const area = exports.vm_input(size);
    new Uint8Array(exports.memory.buffer, area, size).set(source.subarray(done, done + size));
    exports.vm_feed(size);
    take();
    done += size;
    const now = performance.now();
    if (now - reported > 100) {
      reported = now;
      postMessage({type: 'progress', job, done, total: source.length});
    }
  }
  exports.vm_end();
  take();
  return parts;
}

// Browsers run new WebAssembly in a quick baseline compilation first and replace a busy
// function by its optimised code only when it is next called, so the first file would
// convert at half speed. A small batch in small pieces, once, as the page opens, has the
// converter optimised before any input arrives.
function warmUp() {
  const forms = ['STEAM_0:1:6114628', '[U:1:12229257]', 'qpn-pmn', 'ALQF4-BYCA', '[g:1:4]', 'x', ''];
  let text = '';
  for (let i = 0, account = 1; i < 20000; ++i) {
    account = (account * 1664525 + 1013904223) % 4294967296 || 1;
    text += (i % 50 === 0 ? forms[(i / 50) % forms.length] : 76561197960265728 + account) + '\n';
  }
  source = new TextEncoder().encode(text);
  for (let format = 0; format < formats.length; ++format) run(-1, format, 0, 4096);
  source = new Uint8Array(0);
}

// The first lines of the output, as text: what the page shows of the GUIDs. Reading them
// back from the Blob would wait for all of it to reach the browser's blob store.
function head(parts, lines) {
  const decoder = new TextDecoder();
  let text = '';
  let found = 0;
  for (const part of parts) {
    let end = 0;
    while (found < lines && end < part.length) {
      const newline = part.indexOf(10, end);
      if (newline < 0) {
        end = part.length;
        break;
      }
      end = newline + 1;
      ++found;
    }
    text += decoder.decode(part.subarray(0, end), {stream: true});
    if (found === lines) break;
  }
  return text + decoder.decode();
}

// The converter's input, piece by piece, into the GUID batch.
function keepGuids() {
  exports.vm_guids_begin();
  for (let done = 0; done < source.length;) {
    const size = Math.min(kChunk, source.length - done);
    const area = exports.vm_input(size);
    new Uint8Array(exports.memory.buffer, area, size).set(source.subarray(done, done + size));
    exports.vm_guids_feed(size);
    done += size;
  }
  const count = exports.vm_guids_end();
  return new Uint8Array(exports.memory.buffer, exports.vm_guids_digests(), 16 * count).slice();
}

// The accounts a second one search worker scans, measured as vessmark-id measures it
// (GuidSearchRatePerThread): growing until it takes 20 ms. The browser runs new
// WebAssembly in a quick baseline compilation first, and optimises it only when it is
// next called: a few calls first, as a search makes a call a share.
// The probe's one target is a digest no account has: a search's work, which a scan
// without targets would not be (its compiler may skip what no target reads).
function rate() {
  const scan = (first, count) => {
    for (let at = first; at < first + count; at += 65536) {
      search.vs_scan(at, Math.min(65536, first + count - at));
    }
  };
  for (let i = 0; i < 4; ++i) scan(0, 1 << 18);
  for (let count = 4096; ; count *= 4) {
    const start = performance.now();
    scan(0x40000000, count);
    const took = (performance.now() - start) / 1000;
    if (took >= 0.02 || count >= (1 << 26)) return count / Math.max(took, 1e-9);
  }
}

function searchMessage(message) {
  if (message.type === 'search-module') {
    search = new WebAssembly.Instance(message.module, {}).exports;
    search._initialize();
    // The widest lanes, then the targets: at most 64 bytes each, besides the fixed part.
    const digests = new Uint8Array(message.digests);
    const count = digests.length / 16;
    // The area first: making it may grow the memory, which detaches the buffer before.
    const area = search.vs_targets(count);
    new Uint8Array(search.memory.buffer, area, digests.length).set(digests);
    search.vs_prepare(0xFFFFFFFF);
    postMessage({type: 'rate', rate: message.measure ? rate() : 0});
    return;
  }
  if (message.type === 'scan') {
    // An upper half a call: the browser's optimised code, once ready, takes over at the
    // next call, never within one.
    const end = message.first + message.count;
    for (let at = message.first; at < end; at += 65536) {
      search.vs_scan(at, Math.min(65536, end - at));
    }
    const found = [];
    for (let taken; (taken = search.vs_take_found()) !== 0;) {
      found.push(...new Uint32Array(search.memory.buffer, search.vs_taken(), 2 * taken));
    }
    postMessage({type: 'scanned', first: message.first, count: message.count, found});
  }
}

onmessage = async (event) => {
  const message = event.data;
  if (message.type === 'search-module' || message.type === 'scan') {
    try {
      searchMessage(message);
    } catch (error) {
      postMessage({type: 'failed', message: String(error && error.message || error)});
    }
    return;
  }
  try {
    if (message.type === 'module') {
      ready = (async () => {
        // The module imports nothing.
        exports = (await WebAssembly.instantiate(message.module, {})).exports;
        exports._initialize();
        // One line a format, "name\tsuffix\tmime", its index the format vm_begin takes.
        formats = text(exports.vm_formats(), exports.vm_formats_size()).split('\n')
            .filter((line) => line !== '').map((line) => {
              const [name, suffix, mime] = line.split('\t');
              return {name, suffix, mime};
            });
        warmUp();
      })();
      await ready;
      postMessage({type: 'ready', formats});
      return;
    }
    await ready;
    if (message.type === 'convert' || message.type === 'answer') {
      if (message.type === 'convert') {
        answered = false;
        source = new Uint8Array(message.source instanceof Blob ? await message.source.arrayBuffer()
                                                               : message.source);
      } else {
        const answers = new Uint32Array(message.answers);
        const area = exports.vm_guids_answers();
        new Uint32Array(exports.memory.buffer, area, answers.length).set(answers);
        answered = true;
      }
      const start = performance.now();
      const parts = run(message.job, 0, message.viewRows);
      const elapsed = performance.now() - start;
      postMessage({
        type: 'converted',
        job: message.job,
        lines: exports.vm_lines(),
        converted: exports.vm_converted(),
        rejected: exports.vm_rejected(),
        guidLines: exports.vm_guid_lines(),
        answered,
        view: text(exports.vm_view(), exports.vm_view_size()),
        captions: text(exports.vm_captions(), exports.vm_captions_size()),
        guids: new Blob(parts, {type: formats[0].mime}),
        guidHead: head(parts, message.viewRows),
        elapsed,
      });
      return;
    }
    if (message.type === 'guids') {
      const digests = keepGuids();
      postMessage({type: 'guids', job: message.job, digests: digests.buffer}, [digests.buffer]);
      return;
    }
    if (message.type === 'export') {
      const parts = run(message.job, message.format, 0);
      postMessage({type: 'exported', job: message.job, format: message.format,
                   blob: new Blob(parts, {type: formats[message.format].mime})});
    }
  } catch (error) {
    postMessage({type: 'failed', job: message.job, message: String(error && error.message || error)});
  }
};
