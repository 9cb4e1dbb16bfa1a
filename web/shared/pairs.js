// The language pairs meetings are interpreted in, and what the rows "My language" and "Other language" save.
// `caps` is the get_settings answer; its `meeting_pairs` lists the pairs ({id, source, target, ...}).
//
//   save_settings({ patch: myLanguagePatch(settings, caps, "ja") })    // {meeting_pair: "en-ja", other_language}
"use strict";

const PAIRS_DEFAULT = [{ id: "en-ko", source: "en", target: "ko", experimental: false }];

// meetingPairs: the pairs the core offers, or the one default pair.
function meetingPairs(caps) {
  return caps && Array.isArray(caps.meeting_pairs) ? caps.meeting_pairs : PAIRS_DEFAULT;
}

// pairOf: the pair the settings name ("en-ko" when empty), else the first pair.
function pairOf(s, caps) {
  const pairs = meetingPairs(caps);
  const id = (s && s.meeting_pair) || "en-ko";
  return pairs.find((p) => p && p.id === id) || pairs[0] || PAIRS_DEFAULT[0];
}

// myLanguageOf: the language the user reads: the pair's target.
function myLanguageOf(s, caps) {
  return pairOf(s, caps).target;
}

// otherLanguageOf: the pinned other language while it fits the pair, else "auto".
function otherLanguageOf(s, caps) {
  const pair = pairOf(s, caps);
  return s && s.other_language === pair.source ? pair.source : "auto";
}

// otherLanguageApplies: only meetings with translated captions have an other language.
function otherLanguageApplies(s) {
  return meeting(s) && !sameLanguage(s);
}

// myLanguages: the pairs' targets in list order, each once.
function myLanguages(caps) {
  const out = [];
  for (const pair of meetingPairs(caps)) if (pair && !out.includes(pair.target)) out.push(pair.target);
  return out;
}

// otherLanguages: the pairs into `target`, in list order.
function otherLanguages(caps, target) {
  return meetingPairs(caps).filter((p) => p && p.target === target);
}

// myLanguagePatch: the pair into `target` with the current source, else the first into it, else the current
// pair; a pinned other language stays pinned when it is that pair's source.
function myLanguagePatch(s, caps, target) {
  const current = pairOf(s, caps);
  const into = otherLanguages(caps, target);
  const pair = into.find((p) => p.source === current.source) || into[0] || current;
  return { meeting_pair: pair.id, other_language: otherLanguageOf(s, caps) === pair.source ? pair.source : "auto" };
}

// otherLanguagePatch: the pair from `value` into the user's language, pinned; any other value unpins only.
function otherLanguagePatch(s, caps, value) {
  const target = myLanguageOf(s, caps);
  const pair = otherLanguages(caps, target).find((p) => p.source === value);
  if (!pair || value === "auto") return { other_language: "auto" };
  return { meeting_pair: pair.id, other_language: value };
}
