// A bounded mutation fuzz of the glossary file readers, in the pattern of the C++ fuzz tests that run without
// libFuzzer: seeds of each kind (a CSV, a tab-separated and a text file, a workbook of the page's own writer,
// stored and deflated), each mutated in a fixed, seeded series (bytes changed, cut, repeated, words of the
// formats put in). readGlossaryFile must answer entries within its limit or one of its refusals, and the
// readers it is made of, called alone, may fail only with a refusal: readGlossaryFile turns any other error
// into "unreadable", which would hide a reader's own fault. Every call ends within a second.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const zlib = require("node:zlib");
const { loadPage } = require("../testing/page.js");
const G = loadPage("settings.html", { through: "shared/glossary-file.js" }).globals.GlossaryFile;

const enc = (text) => new TextEncoder().encode(text);
const nodeInflate = (raw) => {
  const stream = zlib.createInflateRaw();
  stream.end(raw);
  return stream;
};
const COLUMNS = ["Term", "Translation", "Note", "Other spellings"];
const ENTRIES = [
  { source: "Kubernetes", target: "쿠버네티스", note: "container platform", also: ["kube", "k8s"] },
  { source: "Tavro", target: "타브로", note: "", also: [] },
  { source: "LLM", target: "거대 언어 모델", note: "large language model", also: [] },
];
const WORDS = ['"', '""', ",", ";", "\t", "\r\n", "\n", "\r", "#", "=", "|", "\uFEFF", "PK\x03\x04", "PK\x01\x02",
  "PK\x05\x06", "<c r=\"A1\" t=\"s\">", "<v>0</v>", "<si><t>", "</t></si>", "&#x10FFFF;", "&amp;", "<![CDATA[",
  "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "A16385", "XFD1"];

// Deterministic: the same series in every run, so a failure names its round.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) / 4294967296;
  };
}

function mutate(bytes, next) {
  let out = Array.from(bytes);
  const pick = (n) => Math.floor(next() * n);
  for (let i = 0, n = 1 + pick(4); i < n; i++) {
    const at = pick(out.length + 1);
    switch (pick(5)) {
      case 0: // a byte changed
        if (out.length) out[Math.min(at, out.length - 1)] = pick(256);
        break;
      case 1: // cut short
        out = out.slice(0, at);
        break;
      case 2: // a slice repeated
        out.splice(at, 0, ...out.slice(at, at + 1 + pick(64)));
        break;
      case 3: // a word of the formats put in
        out.splice(at, 0, ...enc(WORDS[pick(WORDS.length)]));
        break;
      default: // a length or offset of the zip pushed to its most
        if (out.length > 4) out.splice(at, 4, 0xff, 0xff, 0xff, 0x7f);
    }
  }
  return Uint8Array.from(out);
}

async function within(what, run) {
  const started = Date.now();
  try {
    return await run();
  } catch (error) {
    if (!(error && typeof error.code === "string")) {
      throw new Error(what + ": an error that is not a refusal: " + (error && error.stack));
    }
    return null;
  } finally {
    assert.ok(Date.now() - started < 1000, what + " took " + (Date.now() - started) + " ms");
  }
}

test("mutated glossary files get entries or a refusal, never another error", async () => {
  const seeds = {
    csv: G.writeCsv(ENTRIES, COLUMNS),
    tsv: enc("Term\tTranslation\nKubernetes\t쿠버네티스\n\"Ta\"\"vro\"\t타브로\n"),
    txt: enc("# terms\nKubernetes = 쿠버네티스 (container platform) | also: kube, k8s\nTavro=타브로\n"),
    xlsx: G.writeXlsx(ENTRIES, COLUMNS, "Names and terms"),
  };
  const next = random(20260101);
  const read = {};
  for (const [kind, seed] of Object.entries(seeds)) {
    const bytes = typeof seed === "string" ? enc(seed) : seed;
    for (let round = 0; round < 1500; round++) {
      const input = round === 0 ? bytes : mutate(bytes, next);
      const what = kind + " round " + round;
      const result = await within(what, () => G.readGlossaryFile("terms." + kind, input, "ko", nodeInflate));
      if (result) {
        read[kind] = (read[kind] || 0) + 1;
        assert.ok(result.entries.length <= 5000, what);
      }
      if (kind === "xlsx") {
        const rows = await within(what + " (readXlsx)", () => G.readXlsx(input, nodeInflate));
        if (rows) await within(what + " (rows)", async () => G.rowsToEntries(rows));
      } else {
        const text = await within(what + " (decodeText)", async () => G.decodeText(input, "ko"));
        if (text !== null) {
          await within(what + " (parseCsv)", async () => G.rowsToEntries(G.parseCsv(text, kind === "tsv" ? "\t" : undefined)));
          await within(what + " (text)", async () => G.textFromEntries(G.entriesFromText(text)));
        }
      }
    }
  }
  for (const kind of Object.keys(seeds)) assert.ok(read[kind] > 100, "many mutations still read: " + JSON.stringify(read));
});
