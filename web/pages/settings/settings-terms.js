// The names-and-terms, calendar event and meeting material rows in the settings frame: each kind's mount over
// the frame's row context. The three rows share one page object, so an event or material that changed asks the
// glossary row for suggestions again.
"use strict";

// termsPage: what the three rows need of the page, over the frame's row context `ctx`.
function termsPage(ctx, rows) {
  return {
    invoke: ctx.invoke,
    dialog: tavro.dialog,
    t: (key, values) => t(key, values),
    toast: (text, ms) => toast(esc(text), ms),
    settings: ctx.settings(),
    locked: ctx.locked,
    save(changes) {
      ctx.patch(changes, 0);
      return ctx.flush();
    },
    changed() {
      if (rows.glossary && typeof rows.glossary.refreshSuggestions === "function") rows.glossary.refreshSuggestions();
    },
    showEventRow() {
      const row = document.getElementById("row-meeting_event");
      if (row) row.scrollIntoView({ block: "center" });
    },
  };
}

const termsRows = {};
Object.assign(SETTINGS_ROW_MOUNTS, {
  glossary(ctx) {
    termsRows.glossary = mountGlossaryRow(ctx.box, termsPage(ctx, termsRows));
    return {};
  },
  event(ctx) {
    const page = termsPage(ctx, termsRows);
    termsRows.event = mountEventRow(ctx.box, page);
    if (!termsRows.veil) termsRows.veil = eventDropVeil(document.body, page, termsRows.event);
    return {};
  },
  material(ctx) {
    termsRows.material = mountMaterialRow(ctx.box, termsPage(ctx, termsRows));
    return {};
  },
});
