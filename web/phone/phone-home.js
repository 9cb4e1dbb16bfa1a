// The asked-page hand-over: before the program loads a window's page again, it may leave the id of the page to
// show in the page's session storage under "tavro.asked.page"; the page takes it once, before it reads its own
// address.
//
//   takeAskedPage(sessionStorage, location, history);   // "#about" put in the address when it named no page
"use strict";

const ASKED_PAGE_KEY = "tavro.asked.page";

// takeAskedPage: reads and removes the asked page id; when the address has no fragment it becomes "#" and the
// id, without a new history entry. Returns the id taken, or null; a storage that cannot be used counts as none.
function takeAskedPage(storage, place, past) {
  let id = null;
  try {
    id = storage.getItem(ASKED_PAGE_KEY);
    storage.removeItem(ASKED_PAGE_KEY);
  } catch (e) {
    return null;
  }
  if (typeof id !== "string" || !id) return null;
  const hash = place && typeof place.hash === "string" ? place.hash : "";
  if (hash === "" || hash === "#") {
    try {
      past.replaceState(past.state, "", "#" + id);
    } catch (e) {
      place.hash = "#" + id;
    }
  }
  return id;
}
