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
process.exit(bad ? 1 : 0);
