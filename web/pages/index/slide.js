// The shared slide in the user's language: when the window offers it, when a slide is a new one (its lines'
// words changed, not only their translations), and the panel's body: each line's translation, or its words
// while the translation is still coming.
"use strict";

// slideShown: the slide is offered: turned on, in a meeting (not watching), with translated captions.
function slideShown(settings) {
  const same = sameLanguage;
  return !!settings && !!settings.slide_translation && settings.profile !== "viewing" && !same(settings);
}

// slideSources: a slide's line sources joined by line feeds ("" without a slide).
function slideSources(slide) {
  const lines = slide && Array.isArray(slide.lines) ? slide.lines : [];
  return lines.map((line) => (Array.isArray(line) && line[0] != null ? String(line[0]) : "")).join("\n");
}

// newSlide: whether `e` shows other lines than `before`; more translations of the same lines are not new.
function newSlide(before, e) {
  return slideSources(before) !== slideSources(e);
}

// slideHtml: the slide's lines as a list: a translated line shows its translation over the line as read; a line
// still without one shows as read, waiting ("sl-wait") or left as it is ("sl-as-is") once the slide is complete
// or the line was tried. Without lines, the "slide.empty" note. Every text is escaped.
function slideHtml(e, t, esc) {
  const lines = e && Array.isArray(e.lines) ? e.lines.filter((line) => Array.isArray(line)) : [];
  if (!lines.length) return '<p class="n-empty">' + esc(t("slide.empty")) + "</p>";
  const lang = (code) => esc(String(code == null ? "" : code));
  const items = lines.map((line) => {
    const source = esc(String(line[0] == null ? "" : line[0]));
    if (line[1] != null && line[1] !== "") {
      return (
        '<li class="sl-line"><div class="sl-tr" lang="' + lang(e.language) + '">' + esc(String(line[1])) + "</div>" +
        '<div class="sl-src" lang="' + lang(e.from) + '">' + source + "</div></li>"
      );
    }
    const look = e.complete === true || line[2] === true ? "sl-as-is" : "sl-wait";
    return '<li class="sl-line ' + look + '"><div class="sl-tr" lang="' + lang(e.from) + '">' + source + "</div></li>";
  });
  return '<ul class="sl-lines">' + items.join("") + "</ul>";
}
