// The settings window's caption preview card: its head (the label, the shape's name and "See it on screen"), a
// stage with the sample captions drawn as the settings would show them, and the line under it. The shapes and
// samples are captions/caption-preview.js's, the look shared/look.js's.
"use strict";

const PREVIEW_SCALE = 0.62;

// settingsPreviewCard: the card, its button calling `onShow`.
function settingsPreviewCard(doc, onShow) {
  const card = doc.createElement("section");
  card.className = "card preview";
  card.id = "preview";
  const head = doc.createElement("div");
  head.className = "preview-head";
  const label = doc.createElement("span");
  label.className = "preview-label";
  label.textContent = t("settings.preview.label");
  const shape = doc.createElement("span");
  shape.className = "preview-shape";
  shape.id = "preview-shape";
  const button = doc.createElement("button");
  button.type = "button";
  button.className = "btn soft sm";
  button.id = "preview-show";
  button.addEventListener("click", onShow);
  head.append(label, shape, button);
  const stage = doc.createElement("div");
  stage.className = "preview-stage";
  stage.id = "preview-stage";
  stage.setAttribute("role", "img");
  const hint = doc.createElement("p");
  hint.className = "preview-hint";
  hint.id = "preview-hint";
  hint.textContent = t("settings.preview.hint");
  card.append(head, stage, hint);
  return card;
}

// drawPreviewStage: the stage and the shape's name for the settings `s`; every sample text goes in as text.
function drawPreviewStage(stage, settings) {
  const doc = stage.ownerDocument;
  const s = settings || {};
  const shapeId = previewShape(s);
  const shapeName = t("settings.preview.shapes." + shapeId);
  const named = doc.getElementById("preview-shape");
  if (named) named.textContent = shapeName;
  stage.setAttribute("aria-label", t("settings.preview.aria", { shape: shapeName }));
  stage.dataset.shape = shapeId;
  const sample = sampleFor(s);
  const size = (Number.isFinite(s.caption_size) ? s.caption_size : CAPTION_PX) * PREVIEW_SCALE;
  stage.textContent = "";
  if (shapeId !== "room") {
    for (const n of [1, 2]) {
      const w = doc.createElement("span");
      w.className = "preview-window w" + n;
      stage.append(w);
    }
  }
  const cap = doc.createElement("div");
  cap.className = "preview-caption captext";
  cap.style.fontSize = size.toFixed(1) + "px";
  const bg = Number.isFinite(s.caption_bg) ? s.caption_bg : 0.58;
  cap.style.setProperty("--capbg", String(bg));
  cap.classList.toggle("halo", bg < HALO_BELOW);
  cap.classList.toggle("solid", s.window_effect === "solid");
  if (Number.isFinite(s.window_opacity)) cap.style.opacity = String(Math.max(WINDOW_OPACITY_MIN, Math.min(1, s.window_opacity)));
  const prev = doc.createElement("div");
  prev.className = "preview-prev";
  prev.textContent = sample.prev;
  prev.lang = sample.lang;
  const cur = doc.createElement("div");
  cur.className = "preview-cur";
  cur.textContent = sample.cur;
  cur.lang = sample.lang;
  cap.append(prev, cur);
  if (s.show_english && !sample.same) {
    const src = doc.createElement("div");
    src.className = "preview-src";
    src.textContent = sample.source;
    src.lang = sample.source_lang;
    cap.append(src);
  }
  stage.append(cap);
  applyLook(s, stage);
}
