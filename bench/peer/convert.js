// The peer's side of scripts/bench's comparison: converts every line of a file of
// SteamID64s with Node's steamid package and Node's MD5, writing one line per input
// line, as `vessmark-id --field FIELD` does (an empty line for an id the package holds
// invalid). Run through scripts/peer, which puts the package on NODE_PATH:
//
//   scripts/peer node bench/peer/convert.js guid|steam3 INPUT > OUTPUT
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const SteamID = require('steamid');

const [field, input] = process.argv.slice(2);
if ((field !== 'guid' && field !== 'steam3') || !input) {
  process.stderr.write('usage: convert.js guid|steam3 INPUT\n');
  process.exit(2);
}

// Node's one-call digest where it has one (20.12 on), which is faster than a Hash object.
const md5Hex = crypto.hash ? (data) => crypto.hash('md5', data, 'hex')
                           : (data) => crypto.createHash('md5').update(data).digest('hex');

// MD5 of "BE" and the id's eight bytes, least significant first.
const guidInput = Buffer.alloc(10);
guidInput.write('BE', 0, 'latin1');
function guid(sid) {
  guidInput.writeBigUInt64LE(sid.getBigIntID(), 2);
  return md5Hex(guidInput);
}

const lines = fs.readFileSync(input, 'latin1').split('\n');
if (lines[lines.length - 1] === '') lines.pop();
const out = [];
for (const line of lines) {
  let text = '';
  try {
    const sid = new SteamID(line);
    if (sid.isValid()) text = field === 'guid' ? guid(sid) : sid.getSteam3RenderedID();
  } catch (error) {
    text = '';
  }
  out.push(text);
}
out.push('');
fs.writeSync(1, out.join('\n'));
