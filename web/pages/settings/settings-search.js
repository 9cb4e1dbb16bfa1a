// The settings window's search: text folded for comparing, the words a row is found by, and the rows that match
// every word of a query, page by page.
"use strict";

// fold: text as the search compares it: NFKC, lower case, markup replaced by a space, white space made one
// space, trimmed.
function fold(text) {
  return String(text == null ? "" : text)
    .normalize("NFKC")
    .toLowerCase()
    .replace(/<[^>]*>/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

// rowWords: the folded words a row is found by. `text(key)` is the pack's string of a key, or "" when absent.
function rowWords(row, groupId, pageId, text) {
  const base = "settings.fields." + row.key + ".";
  const words = ["label", "hint", "more", "for", "placeholder"].map((part) => text(base + part));
  if (row.kind !== "select") {
    const options = text(base + "options", true);
    if (options && typeof options === "object") for (const v of Object.values(options)) if (typeof v === "string") words.push(v);
  }
  if (row.cards) {
    const hints = text(base + "option_hints", true);
    if (hints && typeof hints === "object") for (const v of Object.values(hints)) if (typeof v === "string") words.push(v);
  }
  words.push(text("settings.groups." + groupId), text("settings.pages." + pageId + ".title"), row.key.replace(/_/g, " "));
  return fold(words.filter((w) => typeof w === "string" && w).join(" "));
}

// searchRows: the rows matching every word of the query, page by page: [{page, rows: [{row, group}]}].
// `usable(row)` says whether a row exists and applies now.
function searchRows(pages, query, usable, text) {
  const asked = fold(query);
  if (!asked) return [];
  const parts = asked.split(" ");
  const out = [];
  for (const pg of pages) {
    const found = [];
    for (const g of pg.groups) {
      for (const row of g.rows) {
        if (!usable(row)) continue;
        const words = rowWords(row, g.id, pg.id, text);
        if (parts.every((p) => words.includes(p))) found.push({ row, group: g });
      }
    }
    if (found.length) out.push({ page: pg, rows: found });
  }
  return out;
}
