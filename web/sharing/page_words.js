// PageWords: shows a page in the device's own language. The packs come from the root's data-packs (a JSON
// list); nothing is stored or sent. Plain ECMAScript 5, so older phone and TV browsers run it.
var PageWords = (function () {
  "use strict";

  function isText(v) {
    return typeof v === "string";
  }

  // packs: the root's packs, in order; a broken or missing attribute gives none.
  function packs(root) {
    var raw = root && root.getAttribute ? root.getAttribute("data-packs") : null;
    var list;
    try {
      list = JSON.parse(raw === null || raw === undefined ? "[]" : raw);
    } catch (e) {
      return [];
    }
    if (Object.prototype.toString.call(list) !== "[object Array]") return [];
    var out = [];
    for (var i = 0; i < list.length; i++) {
      var p = list[i];
      if (p && typeof p === "object" && isText(p.lang)) out.push(p);
    }
    return out;
  }

  function findLang(list, code) {
    for (var i = 0; i < list.length; i++) {
      if (list[i].lang.toLowerCase() === code) return list[i];
    }
    return null;
  }

  // choose: the pack of the first preferred tag that has one (whole tag, then its base language), else
  // English, else the first pack; null for no packs.
  function choose(list, preferred) {
    if (!list || !list.length) return null;
    var tags = preferred || [];
    for (var i = 0; i < tags.length; i++) {
      if (!isText(tags[i])) continue;
      var tag = tags[i].toLowerCase();
      if (!tag) continue;
      var hit = findLang(list, tag) || findLang(list, tag.split("-")[0]);
      if (hit) return hit;
    }
    for (var j = 0; j < list.length; j++) {
      if (list[j].lang === "en") return list[j];
    }
    return list[0];
  }

  // preferred: the browser's languages, most wanted first.
  function preferred(nav) {
    if (!nav) return [];
    if (nav.languages && nav.languages.length) return Array.prototype.slice.call(nav.languages);
    if (nav.language) return [nav.language];
    return [];
  }

  // fill: the pack's non-empty words into the elements marked data-w.
  function fill(doc, pack) {
    if (!doc || !pack) return;
    var marked = doc.querySelectorAll("[data-w]");
    for (var i = 0; i < marked.length; i++) {
      var word = pack[marked[i].getAttribute("data-w")];
      if (isText(word) && word !== "") marked[i].textContent = word;
    }
  }

  // picker: one option per pack, by its own name; hidden with fewer than two; onPick gets the picked pack.
  function picker(select, list, current, onPick) {
    if (!select) return;
    while (select.options.length) select.remove(0);
    var doc = select.ownerDocument;
    for (var i = 0; i < list.length; i++) {
      var option = doc.createElement("option");
      option.value = list[i].lang;
      option.textContent = isText(list[i].autonym) && list[i].autonym ? list[i].autonym : list[i].lang;
      option.setAttribute("lang", list[i].lang);
      select.appendChild(option);
    }
    select.value = current ? current.lang : "";
    if (!current) select.selectedIndex = -1;
    select.hidden = list.length < 2;
    select.onchange = function () {
      for (var k = 0; k < list.length; k++) {
        if (list[k].lang === select.value) {
          if (onPick) onPick(list[k]);
          return;
        }
      }
    };
  }

  // show: the page in the pack: its language, title, words and the picker's label.
  function show(doc, pack, select) {
    if (!doc || !pack) return;
    doc.documentElement.setAttribute("lang", pack.lang);
    if (isText(pack.title) && pack.title) doc.title = pack.title;
    fill(doc, pack);
    if (select) {
      if (isText(pack.page_language) && pack.page_language) select.setAttribute("aria-label", pack.page_language);
      select.value = pack.lang;
    }
  }

  return { packs: packs, choose: choose, preferred: preferred, fill: fill, picker: picker, show: show };
})();
