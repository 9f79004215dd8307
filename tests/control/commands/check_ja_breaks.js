// Reads [{"text": ..., "lines": [...]}, ...] from the file named on the command line and checks
// that every break between two lines lies on a word boundary of Intl.Segmenter('ja'). Prints
// each break that does not and exits 1 when there is one.
const fs = require('fs');
const cases = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const segmenter = new Intl.Segmenter('ja', {granularity: 'word'});
let bad = 0, breaks = 0;
for (const c of cases) {
    const bounds = new Set([0, c.text.length]);
    for (const s of segmenter.segment(c.text)) {
        bounds.add(s.index);
        bounds.add(s.index + s.segment.length);
    }
    let at = 0;
    for (const line of c.lines.slice(0, -1)) {
        at += line.length;
        ++breaks;
        if (!bounds.has(at)) {
            ++bad;
            console.log(`break at ${at} of ${JSON.stringify(c.text)} is no word boundary`);
        }
    }
}
console.log(`${breaks} breaks checked over ${cases.length} texts, ${bad} off a word boundary`);
// How many of the breaks BudouX's phrase parser would also make (informative only; BudouX
// comes from npm and is found through NODE_PATH when installed).
try {
    const parser = require('budoux').loadDefaultJapaneseParser();
    let agree = 0;
    for (const c of cases) {
        const phraseEnds = new Set();
        let end = 0;
        for (const p of parser.parse(c.text)) phraseEnds.add(end += p.length);
        let at = 0;
        for (const line of c.lines.slice(0, -1))
            if (phraseEnds.has(at += line.length)) ++agree;
    }
    console.log(`BudouX phrase boundaries agree with ${agree} of ${breaks} breaks`);
} catch (e) {
    console.log('BudouX not found on NODE_PATH: no agreement figure');
}
process.exit(bad ? 1 : 0);
