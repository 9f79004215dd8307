// The peer of the Japanese wrap benchmark: BudouX's Japanese phrase parser over the same texts.
// Reads a JSON array of texts (argv[2]) and a round count (argv[3]); prints the milliseconds of
// the timed rounds (after one warm-up round) as {"ms": ..., "rounds": ...}. Needs the npm
// package "budoux" on NODE_PATH; prints {"missing": true} without it.
const fs = require('fs');
let budoux;
try {
    budoux = require('budoux');
} catch (e) {
    console.log(JSON.stringify({missing: true}));
    process.exit(0);
}
const texts = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const rounds = Number(process.argv[3] || 20);
const parser = budoux.loadDefaultJapaneseParser();
let phrases = 0;
for (const t of texts) phrases += parser.parse(t).length;
const start = process.hrtime.bigint();
for (let r = 0; r < rounds; ++r)
    for (const t of texts) phrases += parser.parse(t).length;
const ms = Number(process.hrtime.bigint() - start) / 1e6;
console.log(JSON.stringify({ms, rounds, phrases}));
