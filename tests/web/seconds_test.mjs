// The browser page's decimal seconds against the native hosts' table
// (tests/host/decimal_seconds.txt, which tests/host/seconds_test.cpp holds
// the native parser to): both sides must take and refuse the same texts.
//
//   node seconds_test.mjs
//
// page.js is run as a browser runs it, in a context of its own: its
// top-level declarations come first, then the page's own code, which stops
// at the first browser name it needs (URLSearchParams, window). The parser
// is a top-level function.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import url from 'node:url';
import vm from 'node:vm';

const here = path.dirname(url.fileURLToPath(import.meta.url));
const source = path.resolve(here, '../..');

const context = vm.createContext({});
try {
  vm.runInContext(fs.readFileSync(path.join(source, 'src/web/page.js'), 'utf8'), context, { filename: 'page.js' });
} catch (error) {
  if (error.name !== 'ReferenceError') throw error;
}
const parse = context.vorneDecimalSecondsNs;
assert.equal(typeof parse, 'function', 'page.js has no top-level vorneDecimalSecondsNs');

const cases = [];
for (const line of fs.readFileSync(path.join(source, 'tests/host/decimal_seconds.txt'), 'utf8').split('\n')) {
  if (line === '' || line.startsWith('#')) continue;
  const match = /^"([^"]*)" +(\S+)$/.exec(line);
  assert.ok(match, `a line of the table that is no case: ${line}`);
  cases.push([match[1], match[2] === 'refused' ? null : BigInt(match[2])]);
}
assert.ok(cases.length > 30, 'the table is missing');

const wrong = [];
for (const [text, ns] of cases) {
  const got = parse(text);
  if (got !== ns) wrong.push(`"${text}": ${got} where the native parser gives ${ns}`);
}
assert.deepEqual(wrong, []);
console.log(`${cases.length} cases agree`);
