// The languages the other side's "Auto" hears, and which of them Auto translates into a language. Fixed here,
// in the engine's order, so that a page names the same languages before and after the packs are downloaded.
"use strict";

// The languages among which Auto recognises the other side's speech.
const AUTO_LANGUAGES = ["en", "ko", "es", "zh", "ja"];

// The pairs that have a translation pack, in the translation's order.
const AUTO_PACKS = [
  "en-ko", "ko-en", "ko-ja", "ko-zh", "ko-es", "en-ja", "en-zh", "en-es", "ja-en", "zh-en", "es-en", "ja-ko", "zh-ko", "es-ko",
];

// autoHeard: the Auto languages, in order, that Auto translates into `target`.
function autoHeard(target) {
  return AUTO_LANGUAGES.filter((code) => code !== target && AUTO_PACKS.includes(code + "-" + target));
}
