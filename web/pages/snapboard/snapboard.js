// The snap board: outlines the strip a dragged caption window would dock as, with one line saying so. The
// program moves the window over the strip and calls snapShow(payload); on load the page asks for the last
// payload, in case the program's call came before the page was ready.
//
//   snapShow({ edge: "top", text: "Release to dock at the top of the screen" });
"use strict";

// snapBoard: the payload made safe: the edge "top" or "bottom" (anything else), the text a string.
function snapBoard(payload) {
  const p = payload && typeof payload === "object" ? payload : {};
  const edge = p.edge === "top" ? "top" : "bottom";
  const text = p.text === undefined || p.text === null ? "" : String(p.text);
  return { edge, text };
}

// snapShow: the board for `payload`, fading in again.
function snapShow(payload) {
  const { edge, text } = snapBoard(payload);
  const board = document.getElementById("board");
  board.dataset.edge = edge;
  document.getElementById("text").textContent = text;
  board.style.animation = "none";
  void board.offsetHeight;
  board.style.animation = "";
}

if (document.documentElement.dataset.page === "snapboard") {
  window.snapShow = snapShow;
  tavro
    .invoke("snap_board", {})
    .then((payload) => {
      if (payload) snapShow(payload);
    })
    .catch(() => {});
}
