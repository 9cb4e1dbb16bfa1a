// Ending a meeting from the captions window: while one is under way the end button asks first, in the
// program's own modal, so a slip of the mouse does not end it. A modal that cannot open lets the window close.
"use strict";

const END_ASK_STATES = Object.freeze(["loading", "listening", "waiting", "permission", "paused"]);

// endAsks: whether closing asks first: a meeting under way, never while watching.
function endAsks(state, profile) {
  return profile !== "viewing" && END_ASK_STATES.includes(state);
}

// askToEnd: asks with `ask` (the app's modal); "end" or "keep" ("save" when a future modal offers it), "end"
// when the modal cannot open, "keep" for any other answer.
async function askToEnd({ t, ask, room } = {}) {
  let answer;
  try {
    answer = await ask({
      title: t("phone.stop.title"),
      body: t("phone.stop.body_computer"),
      cancel: "keep",
      choices: [
        { id: "end", label: t("phone.stop.end"), style: "danger" },
        { id: "keep", label: t("phone.stop.keep"), style: "" },
      ],
      room,
    });
  } catch (e) {
    return "end";
  }
  return answer === "end" || answer === "save" ? answer : "keep";
}
