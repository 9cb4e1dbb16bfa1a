// The names the user confirmed for speaker labels, when the engine finds two labels to be one voice. Merges
// are [retired label, kept label] pairs, oldest first; names live only in the page's memory.
"use strict";

// carryNames: the names after the merges (a Map or an object of label to name): a retired label's name goes to
// the kept label unless that one has its own.
function carryNames(names, merged) {
  const out = names instanceof Map ? new Map(names) : new Map(Object.entries(names || {}).map(([k, v]) => [Number(k), v]));
  for (const pair of merged || []) {
    if (!Array.isArray(pair)) continue;
    const [gone, kept] = pair;
    const name = out.get(gone);
    out.delete(gone);
    if (name && !out.get(kept)) out.set(kept, name);
  }
  return out;
}

// followMerges: the label speaker n has after the merges.
function followMerges(n, merged) {
  let label = n;
  for (const pair of merged || []) if (Array.isArray(pair) && pair[0] === label) label = pair[1];
  return label;
}

// suggestionAfter: the open name question after the merges: the same one, one about the kept label, or null
// when that label already has a name.
function suggestionAfter(suggestion, merged, names) {
  if (!suggestion) return null;
  const speaker = followMerges(suggestion.speaker, merged);
  if (speaker === suggestion.speaker) return suggestion;
  const named = names instanceof Map ? names.get(speaker) : names && names[speaker];
  if (named) return null;
  return { ...suggestion, speaker };
}
