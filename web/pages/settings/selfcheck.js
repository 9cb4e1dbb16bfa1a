// The self-check sheet's readings of the phone apps' self-check: the text key of a progress form, the key of a
// failure, and the table of a finished report. Pure: they give text keys, their variables and plain value
// texts, which the sheet draws as text (a report's own words never become markup). This program does not
// offer the self-check (`selfcheck_run` answers "not-offered"), so here they only ever read that failure.
//
//   selfcheckProgress({ stage: "meeting", language: "ko", done: 3, total: 20 })
//     // { key: "settings.selfcheck.progress.meeting_ko", vars: { done: 3, total: 20 } }
//   selfcheckErrorKey("no-kit: receiver unreachable")   // "settings.selfcheck.errors.no-kit"
//   selfcheckTable(report)   // [{ title, pass, rows: [{ label, value, good }] }], good null when not judged
"use strict";

const SELFCHECK_PROGRESS = "settings.selfcheck.progress.";
const SELFCHECK_TABLE = "settings.selfcheck.table.";
const SELFCHECK_ERROR_CODES = ["not-offered", "running", "meeting", "no-kit"];
const SELFCHECK_NONE = "–";

const selfcheckNumber = (v) => typeof v === "number" && Number.isFinite(v);
const selfcheckCount = (v) => (selfcheckNumber(v) ? v : 0);

// selfcheckProgress: the progress form's text key and its variables; no form or no stage is "idle".
function selfcheckProgress(p) {
  const at = (word, vars = {}) => ({ key: SELFCHECK_PROGRESS + word, vars });
  if (!p || typeof p !== "object" || !p.stage) return at("idle");
  const language = p.language === "ko" ? "ko" : "en";
  switch (p.stage) {
    case "kit":
    case "sending":
    case "done":
    case "failed":
      return at(p.stage);
    case "loading":
      return at("loading_" + language);
    case "meeting":
      return at("meeting_" + language, { done: selfcheckCount(p.done), total: selfcheckCount(p.total) });
    case "memory":
      return at("memory", { seconds: selfcheckCount(p.left) });
    default:
      return at("idle");
  }
}

// selfcheckErrorKey: the failure's key by its code, the text before the first ":"; unknown codes are "other".
function selfcheckErrorKey(error) {
  const code = String(error === undefined || error === null ? "" : error).split(":")[0];
  return "settings.selfcheck.errors." + (SELFCHECK_ERROR_CODES.includes(code) ? code : "other");
}

const selfcheckSeconds = (v) => (selfcheckNumber(v) ? v.toFixed(1) + " s" : SELFCHECK_NONE);
const selfcheckMb = (v) => (selfcheckNumber(v) ? Math.round(v) + " MB" : SELFCHECK_NONE);
const selfcheckRow = (label, value, good) => ({ label: SELFCHECK_TABLE + label, value: String(value), good });

function selfcheckLanguageBlock(entry) {
  const n = Array.isArray(entry.sentences) ? entry.sentences.length : 0;
  const failed = entry.failed !== undefined && entry.failed !== null && entry.failed !== "";
  const rate = entry.error_rate;
  const rows = [];
  if (failed) rows.push(selfcheckRow("failed", entry.failed, false));
  const within = selfcheckNumber(entry.first_within) ? entry.first_within : SELFCHECK_NONE;
  rows.push(
    selfcheckRow(
      "first",
      `${selfcheckSeconds(entry.first_median)} / ${selfcheckSeconds(entry.first_max)} (${within}/${n})`,
      !failed && entry.first_within === n && n > 0
    ),
    selfcheckRow("final", `${selfcheckSeconds(entry.final_median)} / ${selfcheckSeconds(entry.final_max)}`, null),
    selfcheckRow("lost_first", selfcheckNumber(entry.lost_first) ? entry.lost_first : SELFCHECK_NONE, entry.lost_first === 0),
    selfcheckRow("lost_last", selfcheckNumber(entry.lost_last) ? entry.lost_last : SELFCHECK_NONE, null),
    selfcheckRow(
      entry.metric === "cer" ? "cer" : "wer",
      selfcheckNumber(rate) ? (Math.round(rate * 1000) / 10).toFixed(1) + "%" : SELFCHECK_NONE,
      selfcheckNumber(rate) && rate <= 0.15
    ),
    selfcheckRow("recognizer", typeof entry.recognizer === "string" && entry.recognizer ? entry.recognizer : SELFCHECK_NONE, null)
  );
  if (entry.falling_behind) rows.push(selfcheckRow("falling_behind", "!", false));
  return { title: "settings.selfcheck.language." + (entry.language === "ko" ? "ko" : "en"), pass: entry.pass === true, rows };
}

function selfcheckDeviceBlock(report) {
  const memory = report.memory && typeof report.memory === "object" ? report.memory : {};
  const heat = report.heat && typeof report.heat.max === "string" ? report.heat.max : "nominal";
  const growth = memory.mb_per_min;
  const growthGood = selfcheckNumber(growth) && growth < 1;
  const heatGood = heat !== "critical";
  return {
    title: SELFCHECK_TABLE + "device",
    pass: growthGood && heatGood,
    rows: [
      selfcheckRow("memory", `${selfcheckMb(memory.start_mb)} → ${selfcheckMb(memory.end_mb)} (max ${selfcheckMb(memory.max_mb)})`, null),
      selfcheckRow("growth", selfcheckNumber(growth) ? growth.toFixed(2) + " MB/min" : SELFCHECK_NONE, growthGood),
      selfcheckRow("heat", heat, heatGood),
    ],
  };
}

// selfcheckTable: a block per language of the report, then the device's; no report gives no blocks.
function selfcheckTable(report) {
  if (!report || typeof report !== "object") return [];
  const languages = Array.isArray(report.languages) ? report.languages.filter((e) => e && typeof e === "object") : [];
  return languages.map(selfcheckLanguageBlock).concat([selfcheckDeviceBlock(report)]);
}

// Under node (a CommonJS module, whose top-level `this` is its exports) the three are exported.
if (typeof window === "undefined") Object.assign(this, { selfcheckProgress, selfcheckErrorKey, selfcheckTable });
