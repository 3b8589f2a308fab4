'use strict';
// The page's converter, off the main thread: the WebAssembly module converts the bytes
// it is given, chunk by chunk, and the results go back as Blobs, so a million lines
// never stall the page. Messages in:
//   {type: 'module', module}                         the compiled converter
//   {type: 'convert', job, bytes, viewRows}          the GUIDs of every line, and every
//                                                    form of the first viewRows lines
//   {type: 'export', job, format}                    JSON Lines (1) or CSV (2) of the
//                                                    last bytes converted
// and out: {type: 'progress', job, done, total}, {type: 'converted', ..., elapsed}
// (the conversion's milliseconds, for scripts/bench),
// {type: 'exported', job, format, blob}, {type: 'failed', job, message}.

const kChunk = 1 << 20;
let exports = null;
let ready = null;
let source = new Uint8Array(0);

function text(pointer, size) {
  return new TextDecoder().decode(new Uint8Array(exports.memory.buffer, pointer, size));
}

// Runs every byte of source through the converter in format; returns the output as
// Blob parts, taken out of the module's memory after each chunk so that it stays small.
function run(job, format, viewRows) {
  const parts = [];
  const take = () => {
    const size = exports.vm_output_size();
    if (size !== 0) {
      parts.push(new Uint8Array(exports.memory.buffer, exports.vm_output(), size).slice());
      exports.vm_output_clear();
    }
  };
  exports.vm_begin(format, viewRows);
  let reported = 0;
  for (let done = 0; done < source.length;) {
    const size = Math.min(kChunk, source.length - done);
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

onmessage = async (event) => {
  const message = event.data;
  try {
    if (message.type === 'module') {
      // The module imports nothing.
      ready = WebAssembly.instantiate(message.module, {});
      exports = (await ready).exports;
      exports._initialize();
      return;
    }
    await ready;
    if (message.type === 'convert') {
      source = new Uint8Array(message.bytes);
      const start = performance.now();
      const parts = run(message.job, 0, message.viewRows);
      const elapsed = performance.now() - start;
      postMessage({
        type: 'converted',
        job: message.job,
        lines: exports.vm_lines(),
        converted: exports.vm_converted(),
        rejected: exports.vm_rejected(),
        view: text(exports.vm_view(), exports.vm_view_size()),
        captions: text(exports.vm_captions(), exports.vm_captions_size()),
        guids: new Blob(parts, {type: 'text/plain'}),
        elapsed,
      });
      return;
    }
    if (message.type === 'export') {
      const parts = run(message.job, message.format, 0);
      const type = message.format === 2 ? 'text/csv' : 'application/jsonl';
      postMessage({type: 'exported', job: message.job, format: message.format,
                   blob: new Blob(parts, {type})});
    }
  } catch (error) {
    postMessage({type: 'failed', job: message.job, message: String(error && error.message || error)});
  }
};
