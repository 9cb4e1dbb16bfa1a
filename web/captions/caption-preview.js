// The caption preview of the settings window and "See it on screen": which settings page shows it, the shape
// the settings give the captions, and the sample captions in the languages the settings would interpret.
"use strict";

const PREVIEW_PAGES = ["captions"];
const PREVIEW_AFTER = {}; // page -> the group after which the card goes; none: at the page's top
const MEETING_PAIR_IDS = ["en-ko", "en-ja", "en-zh", "en-es", "ja-en", "zh-en", "es-en"];
const SAMPLE_VIDEO_LANGUAGES = ["ko", "en", "ja", "zh", "es"];
const SAMPLE_SECONDS = 6;
const SAMPLE_WAIT_SECONDS = 30;

const MEETING = {
  en: { prev: "I'll check once more before next week's release.", cur: "So it would be good to open an issue for each table." },
  ko: { prev: "다음 주 배포 전에 한 번 더 확인할게요.", cur: "그러면 테이블마다 이슈를 하나씩 만들어 두면 좋겠어요." },
  ja: { prev: "来週のリリース前にもう一度確認します。", cur: "では、テーブルごとに課題を一つずつ作っておくといいですね。" },
  zh: { prev: "下周发布前我会再检查一次。", cur: "那最好给每张表各建一个工单。" },
  es: {
    prev: "Lo reviso una vez más antes del lanzamiento de la próxima semana.",
    cur: "Entonces sería bueno abrir una incidencia para cada tabla.",
  },
};

const VIDEO = {
  en: { prev: "The final is finally starting.", cur: "Today's match was really intense from start to finish." },
  ko: { prev: "드디어 결승전이 시작됩니다.", cur: "오늘 경기는 처음부터 끝까지 정말 치열했어요." },
  ja: { prev: "いよいよ決勝戦が始まります。", cur: "今日の試合は最初から最後まで本当に白熱していました。" },
  zh: { prev: "决赛终于开始了。", cur: "今天的比赛从头到尾都非常激烈。" },
  es: { prev: "Por fin empieza la final.", cur: "El partido de hoy fue muy intenso de principio a fin." },
};

// showsPreview: on a preview page while nothing is searched, never on a phone.
function showsPreview(view, caps) {
  if (!view || (caps && caps.mobile)) return false;
  return PREVIEW_PAGES.includes(view.page) && !String(view.query || "").trim();
}

function previewSlot(page, groupIds) {
  const after = PREVIEW_AFTER[page];
  const at = after ? (groupIds || []).indexOf(after) : -1;
  return at >= 0 ? at + 1 : 0;
}

// previewShape: where the core would place the captions.
function previewShape(s) {
  const settings = s || {};
  if (settings.profile === "viewing") return "band";
  if (roomView(settings)) return "room";
  if (settings.caption_mini) return "mini";
  if (settings.caption_position === "top" || settings.caption_position === "bottom") return settings.caption_position;
  return "float";
}

// videoLanguage: the video's language; one still to be detected shows as English.
function videoLanguage(settings) {
  return SAMPLE_VIDEO_LANGUAGES.includes(settings.viewing_language) ? settings.viewing_language : "en";
}

// samplePair: [heard, captions] for the settings.
function samplePair(s) {
  const settings = s || {};
  const meeting = (MEETING_PAIR_IDS.includes(settings.meeting_pair) ? settings.meeting_pair : "en-ko").split("-");
  const english = meeting[0] === "en" ? meeting : ["en", "ko"];
  if (settings.profile === "talk") return settings.talk_language === "ko" ? ["ko", "en"] : english;
  if (settings.profile !== "viewing") return meeting;
  const video = videoLanguage(settings);
  if (video === "ko") {
    const to = settings.viewing_captions;
    return ["ko", SAMPLE_VIDEO_LANGUAGES.includes(to) && to !== "ko" ? to : "en"];
  }
  if (video === "en") return english;
  return [video, "en"];
}

function sampleFor(s) {
  const settings = s || {};
  const viewing = settings.profile === "viewing";
  const table = viewing ? VIDEO : MEETING;
  if (sameLanguage(settings)) {
    const lang = viewing ? videoLanguage(settings) : settings.meeting_language === "ko" ? "ko" : "en";
    const lines = table[lang];
    return { lang, source_lang: lang, prev: lines.prev, cur: lines.cur, source: lines.cur, prev_source: lines.prev, same: true };
  }
  const [heard, lang] = samplePair(settings);
  return {
    lang,
    source_lang: heard,
    prev: table[lang].prev,
    cur: table[lang].cur,
    source: table[heard].cur,
    prev_source: table[heard].prev,
  };
}
