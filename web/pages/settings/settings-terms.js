// The names-and-terms, calendar event and meeting material rows in the settings frame: each kind's mount over
// the frame's row context. The three rows share one page object, so an event or material that changed asks the
// glossary row for suggestions again. Files dropped on the window come as the page host's "drag-enter",
// "drag-leave" and "drag-drop" events ({paths, folders}): an invitation (.ics) opens the event row, a glossary
// file the import of the names-and-terms row, each under its veil while it is dragged.
"use strict";

// termsPage: what the three rows need of the page, over the frame's row context `ctx`.
function termsPage(ctx, rows) {
  return {
    invoke: ctx.invoke,
    dialog: tavro.dialog,
    t: (key, values) => t(key, values),
    toast: (text, ms) => toast(esc(text), ms),
    toastHide: () => toastHide(),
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
    // The event's card comes after the row was measured: the row stacks under its label from the start.
    if (ctx.rowEl) ctx.rowEl.classList.add("col");
    termsRows.event = mountEventRow(ctx.box, page);
    return {};
  },
  material(ctx) {
    termsRows.material = mountMaterialRow(ctx.box, termsPage(ctx, termsRows));
    return {};
  },
});

// termsDrop: what a drag of files over the window does, over the frame's `api` (openPage shows a row flashed).
function termsDrop(api) {
  const page = {
    t: (key, values) => t(key, values),
    toast: (text, ms) => toast(esc(text), ms),
    showEventRow: () => api.openPage("translation", "meeting_event"),
  };
  const event = eventDropVeil(document.body, page, {
    openPath: (path) => (termsRows.event ? termsRows.event.openPath(path) : false),
  });
  const glossary = glossaryDropVeil(document.body, page);
  const files = (e) => {
    const payload = (e && e.payload) || {};
    return { paths: Array.isArray(payload.paths) ? payload.paths : [], folders: Array.isArray(payload.folders) ? payload.folders : [] };
  };
  return {
    over(e) {
      const { paths } = files(e);
      event.over(paths);
      glossary.hidden = !event.veil.hidden || !glossaryDropPath(paths);
    },
    leave() {
      event.leave();
      glossary.hidden = true;
    },
    drop(e) {
      const { paths, folders } = files(e);
      glossary.hidden = true;
      const file = eventIcsPath(paths) ? null : glossaryDropPath(paths);
      if (!file) {
        if (!eventIcsPath(paths) && paths.length > 0 && paths.every((p) => folders.includes(p))) {
          event.leave();
          page.toast(t("settings.glossary_file.errors.folder"), EVENT_ERROR_MS);
          return false;
        }
        return event.drop(paths);
      }
      event.leave();
      api.openPage("translation", "glossary");
      return termsRows.glossary ? termsRows.glossary.importPath(file, folders) : false;
    },
  };
}

SETTINGS_PAGE_STARTS.push((api) => {
  const drop = termsDrop(api);
  api.listen("drag-enter", drop.over).catch(() => {});
  api.listen("drag-leave", drop.leave).catch(() => {});
  api.listen("drag-drop", drop.drop).catch(() => {});
});
