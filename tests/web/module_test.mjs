// The page's WebAssembly module on its own, in Node: random text of every sort, fed in
// pieces of random sizes as the page's worker feeds it, never traps and writes what the
// native vessmark-id writes for the same bytes. The browser test holds the page around
// it; this one gives the module far more, and stranger, input than a page could show.
//
// Environment (set by ctest): VESSMARK_MODULE, VESSMARK_NATIVE_ID.

import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import {test} from 'node:test';

const need = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run this test through ctest --preset web`);
  return value;
};
const nativeId = need('VESSMARK_NATIVE_ID');
const {instance} = await WebAssembly.instantiate(fs.readFileSync(need('VESSMARK_MODULE')), {});
const wasm = instance.exports;
wasm._initialize();

function native(args, input) {
  const run = spawnSync(nativeId, args, {input, maxBuffer: 1 << 28});
  assert.ok(run.status === 0 || run.status === 1, `vessmark-id ${args.join(' ')}: ${run.stderr}`);
  return run.stdout;
}

// A small deterministic generator, so that a failure can be run again.
function generator(seed) {
  let state = seed >>> 0;
  return (limit) => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return Math.floor((state / 4294967296) * limit);
  };
}

// The module's output for bytes fed in pieces whose sizes random() picks.
function convert(bytes, format, random) {
  const parts = [];
  wasm.vm_begin(format, 50);
  for (let at = 0; at < bytes.length;) {
    const size = Math.min(bytes.length - at, 1 + random(random(2) ? 7 : 5000));
    const area = wasm.vm_input(size);
    new Uint8Array(wasm.memory.buffer, area, size).set(bytes.subarray(at, at + size));
    wasm.vm_feed(size);
    at += size;
    parts.push(Buffer.from(new Uint8Array(wasm.memory.buffer, wasm.vm_output(), wasm.vm_output_size())));
    wasm.vm_output_clear();
  }
  wasm.vm_end();
  parts.push(Buffer.from(new Uint8Array(wasm.memory.buffer, wasm.vm_output(), wasm.vm_output_size())));
  wasm.vm_output_clear();
  return Buffer.concat(parts);
}

const kForms = [
  '12229257', '76561197972494985', 'STEAM_0:1:6114628', 'STEAM_1:0:0', '1:6114628', '[U:1:12229257]',
  '[g:1:4]', '[A:1:5:7]', '[L:1:8]', '[c:1:9]', '[U:4:15:2]', '103582791429521412', 'qpn-pmn',
  'https://s.team/p/fff', 'ALQF4-BYCA', 'https://steamcommunity.com/profiles/76561197972494985',
  'steamcommunity.com/gid/[g:1:4]', 'https://steamcommunity.com/id/name', 'id/x',
  '8d3cb34e5ac9dc18d1971fa3378d3c0c', '# comment', '', ' ', '\t', '0', '4294967296',
  '\u00a0[U:1:1]\u3000', 'Профиль', '\u202e12229257', '\ud83d\ude00', '"quoted",x', '=1+2',
];

// Lines of known forms, mangled now and then: bytes cut, bytes that are not UTF-8,
// controls, a NUL, CR line ends, a very long line.
function randomText(random) {
  const pieces = [];
  for (let line = 0; line < 400; ++line) {
    let text = Buffer.from(kForms[random(kForms.length)]);
    switch (random(12)) {
      case 0: text = text.subarray(0, random(text.length + 1)); break;
      case 1: text = Buffer.concat([text, Buffer.from([0x80 + random(128)])]); break;
      case 2: text = Buffer.concat([Buffer.from([random(32)]), text]); break;
      case 3: text = Buffer.alloc(1 + random(70000), 'x'); break;
      case 4: text = Buffer.concat([text, Buffer.from('\r')]); break;
      default: break;
    }
    pieces.push(text, Buffer.from('\n'));
  }
  if (random(2)) pieces.pop();
  return Buffer.concat(pieces);
}

function utf16(bytes, bigEndian) {
  const le = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(bytes.toString('utf8'), 'utf16le')]);
  if (!bigEndian) return le;
  const be = Buffer.alloc(le.length);
  for (let i = 0; i < le.length; i += 2) [be[i], be[i + 1]] = [le[i + 1], le[i]];
  return be;
}

test('random input in random pieces: the native bytes, no trap', () => {
  for (let seed = 1; seed <= 12; ++seed) {
    const random = generator(seed);
    let bytes = randomText(random);
    if (seed % 4 === 1) bytes = utf16(bytes, false);
    if (seed % 4 === 2) bytes = utf16(bytes, true);
    if (seed % 4 === 3) bytes = Buffer.concat([Buffer.from('\ufeff'), bytes]);
    assert.deepEqual(convert(bytes, 0, random), native(['--field', 'guid'], bytes), `seed ${seed}, GUIDs`);
    assert.deepEqual(convert(bytes, 1, random), native(['--json'], bytes), `seed ${seed}, JSON Lines`);
    // CSV: a header and a row a line, every row ending as a spreadsheet expects.
    const csv = convert(bytes, 2, random).toString('utf8');
    const lines = native(['--json'], bytes).toString().split('\n').length - 1;
    assert.equal(csv.match(/\r\n/g).length >= lines + 1, true, `seed ${seed}, CSV rows`);
    assert.ok(csv.endsWith('\r\n'), `seed ${seed}, CSV end`);
    // The view's records: one a line up to its limit, each a mark after the input.
    assert.equal(wasm.vm_lines(), lines, `seed ${seed}, lines`);
  }
});

test('the view: every form of the first lines under the converter\'s captions', () => {
  const captions = Buffer.from(new Uint8Array(wasm.memory.buffer, wasm.vm_captions(),
                                              wasm.vm_captions_size())).toString().split('\t');
  assert.deepEqual(captions.slice(0, 4), ['UIDx32', 'UIDx64', 'GUID:', 'Steam ID:']);
  const bytes = Buffer.from('12229257\n[g:1:4]\n\nnot an id\n');
  convert(bytes, 0, generator(7));
  const view = Buffer.from(new Uint8Array(wasm.memory.buffer, wasm.vm_view(), wasm.vm_view_size()))
                   .toString().split('\n');
  const json = native(['--json'], bytes).toString().split('\n');
  const first = view[0].split('\t');
  assert.equal(first.length, 2 + captions.length);
  assert.deepEqual(first.slice(0, 6), ['12229257', '+', '12229257', '76561197972494985',
                                       JSON.parse(json[0]).guid, '1:6114628']);
  assert.equal(view[1].split('\t')[1], '+', 'a clan id is an id, though it has no GUID');
  assert.equal(view[2], '\t-');
  assert.deepEqual(view[3].split('\t'), ['not an id', '!', JSON.parse(json[3]).error]);
  assert.equal(wasm.vm_converted(), 2);
  assert.equal(wasm.vm_rejected(), 1);
});
