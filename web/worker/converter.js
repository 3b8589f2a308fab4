// The converter worker: the WebAssembly module converts the bytes it is given, chunk by
// chunk, off the page's thread, and the results go back as Blobs, so a million lines
// never stall the page. Its messages, ToConverter in and FromConverter out, are
// messages.js's.

const kChunk = 1 << 20;
let exports = null;
let ready = null;
let source = new Uint8Array(0);
/** @type {Format[]} */
let formats = [];
let answered = false;  // the last conversion's GUIDs are answered: vm_guids_convert

function text(pointer, size) {
  return new TextDecoder().decode(new Uint8Array(exports.memory.buffer, pointer, size));
}

// Every byte of source into the module, chunk bytes at a time, through feed (vm_feed or
// vm_guids_feed); fed(done) after each chunk.
function feedSource(feed, chunk, fed) {
  for (let done = 0; done < source.length;) {
    const size = Math.min(chunk, source.length - done);
    const area = exports.vm_input(size);
    new Uint8Array(exports.memory.buffer, area, size).set(source.subarray(done, done + size));
    feed(size);
    done += size;
    fed(done);
  }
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
  feedSource(exports.vm_feed, chunk, (done) => {
    take();
    const now = performance.now();
    if (now - reported > 100) {
      reported = now;
      postMessage({type: 'progress', job, done, total: source.length});
    }
  });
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

// The converter's input into the GUID batch: the GUIDs' digests, 16 bytes each, and the
// DayZ ids', 32 bytes each.
function keepGuids() {
  exports.vm_guids_begin();
  feedSource(exports.vm_guids_feed, kChunk, () => {});
  const count = exports.vm_guids_end();
  const digests =
      new Uint8Array(exports.memory.buffer, exports.vm_guids_digests(), 16 * count).slice();
  const dayz = new Uint8Array(exports.memory.buffer, exports.vm_dayz_digests(),
                              32 * exports.vm_dayz_count()).slice();
  return {digests, dayz};
}

async function instantiate(module) {
  // The module imports nothing.
  exports = (await WebAssembly.instantiate(module, {})).exports;
  exports._initialize();
  // One line a format, "name\tsuffix\tmime", its index the format vm_begin takes.
  formats = text(exports.vm_formats(), exports.vm_formats_size()).split('\n')
      .filter((line) => line !== '').map((line) => {
        const [name, suffix, mime] = line.split('\t');
        return {name, suffix, mime};
      });
  warmUp();
}

/** @param {ConvertRequest | AnswerRequest} message */
async function convert(message) {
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
}

/** @param {MessageEvent<ToConverter>} event */
onmessage = async (event) => {
  const message = event.data;
  try {
    if (message.type === 'module') {
      ready = instantiate(message.module);
      await ready;
      postMessage({type: 'ready', formats});
      return;
    }
    await ready;
    if (message.type === 'convert' || message.type === 'answer') {
      await convert(message);
    } else if (message.type === 'guids') {
      const {digests, dayz} = keepGuids();
      postMessage({type: 'digests', job: message.job, digests: digests.buffer, dayz: dayz.buffer},
                  [digests.buffer, dayz.buffer]);
    } else if (message.type === 'export') {
      const parts = run(message.job, message.format, 0);
      postMessage({type: 'exported', job: message.job, format: message.format,
                   blob: new Blob(parts, {type: formats[message.format].mime})});
    }
  } catch (error) {
    postMessage({type: 'failed', job: message.job, message: String(error && error.message || error)});
  }
};
