// The glossary file reader on the largest files it takes: readGlossaryFile on a 5 MiB CSV against a plain line
// and comma split of the same text, and on a 5,000-row workbook with deflated parts against node's own zlib
// inflating the same parts. Runs in turns, reports the median time of each and the ratio with its goal.
//
//   node bench/pages/glossary_file.js
"use strict";
const path = require("node:path");
const zlib = require("node:zlib");
const { loadPage } = require(path.join(__dirname, "..", "..", "web", "testing", "page.js"));
const G = loadPage("settings.html", { through: "shared/glossary-file.js" }).globals.GlossaryFile;

const TURNS = 7;
const CSV_BYTES = 5 * 1024 * 1024;
const ROWS = 5000;
const GOAL_CSV = 20; // the reader may take this many times the plain split
const GOAL_XLSX = 40; // and this many times the bare inflate

// csvText: 5 MiB of CSV in 5,000 rows (the most one file may bring), each with a long note and many spellings.
function csvText() {
  const lines = ["Term,Translation,Note,Other spellings"];
  const perRow = Math.floor(CSV_BYTES / ROWS) - 2;
  for (let i = 0; i < ROWS; i++) {
    let line = `term ${i},"번역 ${i}, 표기",a note about entry ${i} ${"that runs on ".repeat(18)},"`;
    for (let k = 0; Buffer.byteLength(line) < perRow - 12; k++) line += `spelling ${k}; `;
    lines.push(line + '"');
  }
  return new TextEncoder().encode(lines.join("\r\n"));
}

// deflated: the stored zip `bytes` with every part raw-deflated, as spreadsheet programs write it.
function deflated(bytes) {
  const parts = [];
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let at = 0;
  while (view.getUint32(at, true) === 0x04034b50) {
    const size = view.getUint32(at + 18, true);
    const nameLength = view.getUint16(at + 26, true);
    const name = Buffer.from(bytes.subarray(at + 30, at + 30 + nameLength));
    const data = bytes.subarray(at + 30 + nameLength, at + 30 + nameLength + size);
    parts.push({ name, data, packed: zlib.deflateRawSync(data), crc: view.getUint32(at + 14, true) });
    at += 30 + nameLength + size;
  }
  const local = [];
  const central = [];
  let offset = 0;
  for (const p of parts) {
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt16LE(8, 8);
    head.writeUInt32LE(p.crc, 14);
    head.writeUInt32LE(p.packed.length, 18);
    head.writeUInt32LE(p.data.length, 22);
    head.writeUInt16LE(p.name.length, 26);
    local.push(head, p.name, p.packed);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    entry.writeUInt16LE(20, 4);
    entry.writeUInt16LE(20, 6);
    entry.writeUInt16LE(8, 10);
    entry.writeUInt32LE(p.crc, 16);
    entry.writeUInt32LE(p.packed.length, 20);
    entry.writeUInt32LE(p.data.length, 24);
    entry.writeUInt16LE(p.name.length, 28);
    entry.writeUInt32LE(offset, 42);
    central.push(entry, p.name);
    offset += 30 + p.name.length + p.packed.length;
  }
  const directory = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(parts.length, 8);
  end.writeUInt16LE(parts.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return { zip: new Uint8Array(Buffer.concat([...local, directory, end])), parts };
}

function workbook() {
  const entries = [];
  for (let i = 0; i < ROWS; i++) entries.push({ source: `term ${i}`, target: `번역 ${i}`, note: `note ${i}`, also: [] });
  return deflated(G.writeXlsx(entries, ["Term", "Translation", "Note", "Other spellings"], "Glossary"));
}

async function timed(fn) {
  const times = [];
  let result;
  for (let i = 0; i < TURNS; i++) {
    const start = process.hrtime.bigint();
    result = await fn();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  return { ms: times[Math.floor(TURNS / 2)], result };
}

async function main() {
  const csv = csvText();
  const book = workbook();
  let ok = true;
  const report = (what, ours, reference, goal) => {
    const ratio = ours.ms / reference.ms;
    console.log(`  ${what}: reader ${ours.ms.toFixed(1)} ms, reference ${reference.ms.toFixed(1)} ms, ratio ${ratio.toFixed(1)} (goal ≤ ${goal})`);
    if (ratio > goal) ok = false;
  };
  console.log(`glossary file: a ${(csv.length / 1048576).toFixed(1)} MiB CSV, a ${ROWS}-row workbook of ${book.zip.length} bytes`);

  const split = await timed(() => {
    const text = new TextDecoder().decode(csv);
    return text.split(/\r?\n/).map((line) => line.split(","));
  });
  const readCsv = await timed(() => G.readGlossaryFile("big.csv", csv, "en"));
  if (readCsv.result.entries.length !== ROWS) throw new Error("the CSV read back wrong");
  report("CSV", readCsv, split, GOAL_CSV);

  const inflate = await timed(() => book.parts.map((p) => zlib.inflateRawSync(p.packed)));
  const readBook = await timed(async () => {
    try {
      return await G.readGlossaryFile("big.xlsx", book.zip, "en");
    } catch (error) {
      return error;
    }
  });
  const read = readBook.result;
  if (!read.entries || read.entries.length !== ROWS) throw new Error("the workbook read back wrong: " + (read.code || read));
  report("workbook", readBook, inflate, GOAL_XLSX);
  if (!ok) {
    console.log("glossary file: goal missed");
    process.exitCode = 1;
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
