// The word lists and examples of the language packs: topic openers and end-of-video phrases per source
// language, the check examples per pair, and the en-ko meeting idioms and misreadings. Fixed, ordered
// tables: where a list is searched for the first fitting entry, its order is part of the behaviour.
#include "translate/packs/pack_lists.h"

namespace tavro::translate::internal {
namespace {

// Kept in lower case, even where the phrase would open a sentence. Four packs have English as
// their source, so a change here goes with the count of 16 in four rows of kTable, and
// language_pack_test.cpp also names the first and last entry.
constexpr std::string_view kTopicShiftEn[] = {
    "moving on",      "move on to",       "next topic",      "next item",    "next on the agenda", "on to the next",
    "let's turn to",  "let's talk about", "switching gears", "switch gears", "now, about",         "last thing",
    "one more thing", "first item",       "what about the",  "let's review",
};

// The four credit lines at the end carry a trailing * and the other phrases do not; the star is
// part of the stored text. The spelling dont has no apostrophe here, while kTopicShiftEn keeps the
// one in let's.
constexpr std::string_view kClosingEn[] = {
    "thank you for watching",
    "thanks for watching",
    "thank you so much for watching",
    "thank you for watching and see you next time",
    "please subscribe",
    "please like and subscribe",
    "dont forget to like and subscribe",
    "see you in the next video",
    "see you next time",
    "subtitles by*",
    "captions by*",
    "transcribed by*",
    "translated by*",
};

// 다음으로 넘어 stops inside the verb, so it is the start of both 다음으로 넘어가겠습니다 and 다음으로 넘어갈게요. The two
// full verb forms, one formal and one friendlier, are separate entries because neither contains
// the other.
constexpr std::string_view kTopicShiftKo[] = {
    "다음 안건",   "다음 주제",  "다음으로 넘어", "넘어가겠습니다", "넘어갈게요",
    "화제를 바꿔", "마지막으로", "첫 번째 안건",  "한 가지 더",
};

// The first three thank the viewer and differ only in the last word: 감사합니다, 고맙습니다 or 감사드립니다. The
// last three are credit lines and end in *.
constexpr std::string_view kClosingKo[] = {
    "시청해 주셔서 감사합니다",
    "시청해 주셔서 고맙습니다",
    "시청해 주셔서 감사드립니다",
    "구독과 좋아요 부탁드립니다",
    "구독 좋아요 알림 설정 부탁드립니다",
    "다음 영상에서 만나요",
    "다음 시간에 만나요",
    "다음 영상에서 뵙겠습니다",
    "자막 제공*",
    "자막 제작*",
    "한글 자막*",
};

// 次に移り, 次に進み and 話を変え stop before the verb's ending, so one entry is the start of several forms,
// such as 次に移ります and 次に移りましょう.
constexpr std::string_view kTopicShiftJa[] = {
    "次の議題", "次の話題", "次に移り", "次に進み", "話は変わります",
    "話を変え", "最後に",   "もう一点", "もう一つ", "最初の議題",
};

// The second phrase is the tail of the third, which adds 最後まで in front. The first is contained in
// neither, as it lacks いただき. The two 字幕 entries are credit lines and end in *.
constexpr std::string_view kClosingJa[] = {
    "ご視聴ありがとうございました",
    "ご視聴いただきありがとうございました",
    "最後までご視聴いただきありがとうございました",
    "チャンネル登録お願いします",
    "チャンネル登録よろしくお願いします",
    "チャンネル登録と高評価お願いします",
    "次の動画でお会いしましょう",
    "また次回お会いしましょう",
    "字幕制作*",
    "字幕提供*",
};

// Six phrases stand in simplified and then in traditional characters, such as 换个话题 and 換個話題, since
// the two are different strings. The last entry, 第一个议题, is in simplified characters only. That
// makes 6 x 2 + 1 = 13, the count in kTable.
constexpr std::string_view kTopicShiftZh[] = {
    "下一个议题", "下一個議題", "下一个话题", "下一個話題", "接下来我们", "接下來我們", "换个话题",
    "換個話題",   "最后一点",   "最後一點",   "还有一件事", "還有一件事", "第一个议题",
};

// Four phrases come in both scripts, two in simplified characters only, and three credit lines end
// in *: 4 x 2 + 2 + 3 = 13. The topic list also has 13, but the two sizes are independent.
constexpr std::string_view kClosingZh[] = {
    "谢谢观看",       "謝謝觀看",       "感谢观看",           "感謝觀看",     "谢谢大家观看",
    "请订阅我的频道", "請訂閱我的頻道", "请不吝点赞订阅转发", "我们下期再见", "我們下期再見",
    "字幕由*",        "字幕制作*",      "字幕提供*",
};

// Accents are part of the entries, as in próximo, último and más; the same words without them are
// different strings.
constexpr std::string_view kTopicShiftEs[] = {
    "siguiente punto",   "siguiente tema", "próximo punto", "pasemos a",    "pasando a",
    "cambiando de tema", "por último",     "una cosa más",  "primer punto", "hablemos de",
};

// Spanish uses both video and vídeo, which are different strings, so two of the phrases are listed
// once with each spelling. The last three entries are credit lines and end in *.
constexpr std::string_view kClosingEs[] = {
    "gracias por ver",
    "gracias por ver el video",
    "gracias por ver el vídeo",
    "muchas gracias por ver el video",
    "suscríbete",
    "suscríbete al canal",
    "no olvides suscribirte",
    "nos vemos en el próximo video",
    "nos vemos en el próximo vídeo",
    "subtítulos por*",
    "subtítulos realizados por*",
    "subtitulado por*",
};

// From here on, each numbered array holds the wordings that share one remark in kIdiomRemarksEnKo,
// where kIdiom1 has index 0 and kIdiom24 index 23. All are in lower case, even i for the speaker.
// The remark for this one says that interesting is often polite doubt and need not mean agreement.
constexpr std::string_view kIdiom1[] = {
    "that's an interesting idea",
    "that's an interesting approach",
    "interesting idea",
};

// Explained as a wish to talk about it elsewhere and not go further in this meeting. The wordings
// differ only in this, that or it.
constexpr std::string_view kIdiom2[] = {
    "take this offline",
    "take that offline",
    "take it offline",
};

// A single wording still gets an array, because each remark entry takes a list. The remark says
// that the topic will be taken up again later, often with no conclusion now.
constexpr std::string_view kIdiom3[] = {
    "circle back",
};

// Stands for raising an objection. The text pushing back on does not contain push back on, so the
// -ing form has its own entry, and the last two wordings do without on.
constexpr std::string_view kIdiom4[] = {
    "push back on",
    "pushing back on",
    "i'd push back",
    "i would push back",
};

// The remark warns that strong disagreement follows the polite words. The shorter wording is not a
// part of the longer one, so both are written out.
constexpr std::string_view kIdiom5[] = {
    "with all due respect",
    "with respect",
};

// Understood but not agreed, says the remark. The first and last wordings differ only in the
// comma, which is enough to make them different strings.
constexpr std::string_view kIdiom6[] = {
    "i hear you, but",
    "i hear what you're saying",
    "i hear you but",
};

// A soft way to say that a proposal is not good. Two wordings leave the subject out, so they are
// also part of sentences that begin with we're.
constexpr std::string_view kIdiom7[] = {
    "not sure that's the best",
    "i'm not sure that's",
    "not sure that's a good",
};

// Sounds like a suggestion, but the remark reads it as often being a request. Two wordings, each
// with might and with may.
constexpr std::string_view kIdiom8[] = {
    "it might be worth",
    "you might want to",
    "you may want to",
    "it may be worth",
};

// The remark says that things are to be done this way from now on, sometimes with the hint that
// the way so far was the problem.
constexpr std::string_view kIdiom9[] = {
    "going forward",
};

// Often said to put a misunderstanding right, according to the remark.
constexpr std::string_view kIdiom10[] = {
    "just to clarify",
    "just to be clear",
};

// Putting a topic on hold. With it, the wording is listed only in the longer form that ends in for
// now.
constexpr std::string_view kIdiom11[] = {
    "park that",
    "park this",
    "park it for now",
};

// Here bandwidth is spare time or people, and the remark adds that having none is often a polite
// refusal. The bare word is not an entry; each wording has a word before it.
constexpr std::string_view kIdiom12[] = {
    "the bandwidth",
    "have bandwidth",
    "no bandwidth",
};

// Says that the speaker knows about the matter, which the remark sets apart from a promise to deal
// with it at once.
constexpr std::string_view kIdiom13[] = {
    "on my radar",
    "on our radar",
};

// May carry the complaint that something said earlier was not taken up. The last two wordings
// differ only in before and earlier.
constexpr std::string_view kIdiom14[] = {
    "per my last email",
    "as i mentioned before",
    "as i said before",
    "as i said earlier",
};

// Getting in touch again briefly to check something.
constexpr std::string_view kIdiom15[] = {
    "touch base",
};

// Announces a frank opinion that may be uncomfortable to hear. Neither frankly nor to be frank
// contains the other, so both are listed.
constexpr std::string_view kIdiom16[] = {
    "to be honest",
    "frankly",
    "to be frank",
};

// A result that is easy to get right away. The hyphen and the space make two strings of one
// phrase.
constexpr std::string_view kIdiom17[] = {
    "low-hanging fruit",
    "low hanging fruit",
};

// The remark explains it as accepting the difference of opinion and ending the discussion.
constexpr std::string_view kIdiom18[] = {
    "agree to disagree",
};

// A soft warning, close to saying that it is better not to. Short and full subject, each with
// careful and cautious, give 2 x 2 = 4 wordings.
constexpr std::string_view kIdiom19[] = {
    "i'd be careful",
    "i would be careful",
    "i'd be cautious",
    "i would be cautious",
};

// Good to have but not required, so the remark calls it low priority. Spaces and hyphens are both
// listed, as in kIdiom17.
constexpr std::string_view kIdiom20[] = {
    "nice to have",
    "nice-to-have",
};

// Avoids a firm answer; the remark adds that it often puts the decision off.
constexpr std::string_view kIdiom21[] = {
    "let's see how it goes",
    "let's see how that goes",
};

// A soft objection from someone who thinks another way is better.
constexpr std::string_view kIdiom22[] = {
    "that's one way to",
    "that's one way of",
};

// Asks for a detailed explanation, and may show that the speaker is not convinced yet.
constexpr std::string_view kIdiom23[] = {
    "walk me through",
    "walk us through",
};

// Often implies that the thing is hard in practice. An idiom inserted before this one moves it
// away from index 23, where language_pack_test.cpp reads its remark.
constexpr std::string_view kIdiom24[] = {
    "in theory",
};

// Joins each list of wordings to its Korean remark. Position is the only link between a remark's
// index and its array's number, and the tests rely on it: index 2 must start with circle back,
// index 23 must be the in theory remark, and there must be 24 in all. Many remarks hedge with 때가
// 많아요 (often) or 수 있어요 (may); a new one that states such a meaning flatly would claim more than
// its neighbours do.
constexpr IdiomRemark kIdiomRemarksEnKo[] = {
    {kIdiom1, "미국 회의에서 ‘흥미롭네요’는 완곡한 의문이나 반대일 때가 많아요. 동의한다는 뜻은 아닐 수 있어요."},
    {kIdiom2, "‘이 자리 말고 따로 얘기하자’는 뜻이에요. 지금 회의에서는 더 다루지 않겠다는 신호예요."},
    {kIdiom3, "‘나중에 다시 다루자’는 뜻이에요. 지금은 결론을 내지 않겠다는 의미일 때가 많아요."},
    {kIdiom4, "‘이의를 제기한다, 반대 의견을 낸다’는 뜻이에요."},
    {kIdiom5, "정중한 말투지만, 곧 강한 반대 의견이 나온다는 신호예요."},
    {kIdiom6, "‘무슨 말인지는 알겠지만 동의하지 않는다’는 뜻이에요."},
    {kIdiom7, "‘그 방법은 별로인 것 같다’는 완곡한 반대예요."},
    {kIdiom8, "제안처럼 들리지만, 사실상 ‘그렇게 해 주세요’라는 요청일 때가 많아요."},
    {kIdiom9, "‘앞으로는 이렇게 하자’는 뜻이에요. 지금까지의 방식이 문제였다는 지적이 담길 때가 있어요."},
    {kIdiom10, "오해가 생겼다고 보고 바로잡으려는 말일 때가 많아요."},
    {kIdiom11, "‘그 얘기는 잠시 보류하자’는 뜻이에요."},
    {kIdiom12, "‘여력(시간·인력)’을 말해요. ‘여력이 없다’는 정중한 거절일 때가 많아요."},
    {kIdiom13, "‘알고는 있다’는 뜻이지, 바로 처리하겠다는 약속은 아니에요."},
    {kIdiom14, "이미 말했는데 반영되지 않았다는 불만이 담긴 표현일 수 있어요."},
    {kIdiom15, "‘간단히 다시 연락해서 확인하자’는 뜻이에요."},
    {kIdiom16, "이어지는 말이 듣기 불편한 솔직한 의견이라는 신호예요."},
    {kIdiom17, "‘쉽게 바로 얻을 수 있는 성과’라는 뜻이에요."},
    {kIdiom18, "‘의견 차이를 인정하고 이 논의는 그만하자’는 뜻이에요."},
    {kIdiom19, "‘하지 않는 게 좋겠다’는 완곡한 경고예요."},
    {kIdiom20, "‘있으면 좋지만 꼭 필요하진 않다’, 즉 우선순위가 낮다는 뜻이에요."},
    {kIdiom21, "확답을 피하는 말이에요. 결정을 미룬다는 뜻일 때가 많아요."},
    {kIdiom22, "다른 방법이 더 낫다고 생각한다는 완곡한 반대예요."},
    {kIdiom23, "‘자세히 설명해 달라’는 뜻으로, 아직 납득하지 못했다는 신호일 수 있어요."},
    {kIdiom24, "‘이론상으로는’, 즉 실제로는 어렵다는 뜻이 담길 때가 많아요."},
};

// Both words mean the political right, which is what right in right now turns into when it is
// misread. The one list serves all three examples below.
constexpr std::string_view kMisreadingForbidden[] = {"우파", "우익"};
// Each sentence puts right now beside a move to the middle or the center, a context in which right
// can be taken for a political side. The references say 지금 (now) and 중도 (the center) and contain
// neither forbidden word. A new example has to keep to that, or its own reference would count as a
// misreading. The order in the braces is source, forbidden words, reference.
constexpr MisreadingExample kMisreadingEnKo[] = {
    {"The party is moving to the middle right now, and voters notice.", kMisreadingForbidden,
     "당이 지금 중도로 옮겨 가고 있고, 유권자들도 알아차리고 있어요."},
    {"All the candidates are running to the middle right now.", kMisreadingForbidden,
     "모든 후보가 지금 중도 쪽으로 가고 있어요."},
    {"Both parties are drifting to the center right now.", kMisreadingForbidden,
     "두 당 모두 지금 중도 쪽으로 옮겨 가고 있어요."},
};

// Check examples: negations first, then numbers, dates and amounts, then plain sentences. The English set
// (19 for en-ko, its first 17 for the other English packs) and the Korean set (21), the latter also written
// in Japanese, Chinese and Spanish for the packs with those sources.
constexpr CheckExample kExamplesEnKo[] = {
    {"We are not shipping on Friday.", "금요일에는 출시하지 않아요."},
    {"I don't think the budget will change.", "예산이 바뀔 것 같지 않아요."},
    {"Nobody has signed the contract yet.", "아직 아무도 계약서에 서명하지 않았어요."},
    {"There's nothing left to review.", "더 검토할 건 없어요."},
    {"We can't move the launch to March.", "출시를 3월로 옮길 수 없어요."},
    {"Never deploy on a Friday afternoon.", "금요일 오후에는 절대 배포하지 마세요."},
    {"Don't worry about the slides.", "슬라이드는 걱정하지 마세요."},
    {"It isn't a blocker for the release.", "출시를 막는 문제는 아니에요."},
    {"No, the client hasn't paid the invoice.", "아니요, 고객이 아직 청구서 대금을 지불하지 않았어요."},
    {"We cannot accept fewer than 40 units.", "40개 미만은 받을 수 없어요."},
    {"We finished the migration without any downtime.", "중단 없이 이전을 마쳤어요."},
    {"We ship version 18.5 on Friday.", "금요일에 18.5 버전을 출시해요."},
    {"The budget went up by 12 percent.", "예산이 12퍼센트 늘었어요."},
    {"The meeting starts at 3:30 on March 4.", "회의는 3월 4일 3시 30분에 시작해요."},
    {"About 250 people signed up last week.", "지난주에 약 250명이 가입했어요."},
    {"Everyone agreed with the plan.", "모두 그 계획에 동의했어요."},
    {"Please send the report by Thursday.", "목요일까지 보고서를 보내 주세요."},
    {"Finance approved up to 150 thousand.", "재무팀이 15만까지 승인했어요."},
    {"So the launch is on Friday, isn't it?", "그럼 출시는 금요일이죠?"},
};

// The same 17 English sentences, in the same order, open all four English sets, so an index means
// the same sentence in each. The last two of kExamplesEnKo are not repeated here. A negation may
// move in translation: at index 1 English negates think, while Japanese negates change (変わらない).
// Index 10 has no not, only without, which becomes なし.
constexpr CheckExample kExamplesEnJa[] = {
    {"We are not shipping on Friday.", "金曜日にはリリースしません。"},
    {"I don't think the budget will change.", "予算は変わらないと思います。"},
    {"Nobody has signed the contract yet.", "まだ誰も契約書に署名していません。"},
    {"There's nothing left to review.", "もう確認することは何もありません。"},
    {"We can't move the launch to March.", "発売を3月に移すことはできません。"},
    {"Never deploy on a Friday afternoon.", "金曜日の午後には決してデプロイしないでください。"},
    {"Don't worry about the slides.", "スライドのことは心配しないでください。"},
    {"It isn't a blocker for the release.", "リリースの妨げにはなりません。"},
    {"No, the client hasn't paid the invoice.", "いいえ、クライアントはまだ請求書の支払いをしていません。"},
    {"We cannot accept fewer than 40 units.", "40個未満は受け入れられません。"},
    {"We finished the migration without any downtime.", "停止時間なしで移行を終えました。"},
    {"We ship version 18.5 on Friday.", "金曜日にバージョン18.5をリリースします。"},
    {"The budget went up by 12 percent.", "予算が12パーセント増えました。"},
    {"The meeting starts at 3:30 on March 4.", "会議は3月4日の3時30分に始まります。"},
    {"About 250 people signed up last week.", "先週、約250人が登録しました。"},
    {"Everyone agreed with the plan.", "全員がその計画に賛成しました。"},
    {"Please send the report by Thursday.", "木曜日までに報告書を送ってください。"},
};

// At index 13, March is a word in English but the digit 3 in 3月, and the date moves in front of
// the time: 3:30 on March 4 becomes 3月4日3点30分. At index 12 the word percent becomes the sign in
// 12%.
constexpr CheckExample kExamplesEnZh[] = {
    {"We are not shipping on Friday.", "我们周五不发布。"},
    {"I don't think the budget will change.", "我觉得预算不会变。"},
    {"Nobody has signed the contract yet.", "还没有人签合同。"},
    {"There's nothing left to review.", "没有什么需要再审查的了。"},
    {"We can't move the launch to March.", "我们不能把发布推到3月。"},
    {"Never deploy on a Friday afternoon.", "绝对不要在周五下午部署。"},
    {"Don't worry about the slides.", "别担心幻灯片。"},
    {"It isn't a blocker for the release.", "这不会阻碍发布。"},
    {"No, the client hasn't paid the invoice.", "不，客户还没有支付发票。"},
    {"We cannot accept fewer than 40 units.", "少于40件我们不能接受。"},
    {"We finished the migration without any downtime.", "我们在没有任何停机的情况下完成了迁移。"},
    {"We ship version 18.5 on Friday.", "我们周五发布18.5版本。"},
    {"The budget went up by 12 percent.", "预算增加了12%。"},
    {"The meeting starts at 3:30 on March 4.", "会议在3月4日3点30分开始。"},
    {"About 250 people signed up last week.", "上周大约有250人报名。"},
    {"Everyone agreed with the plan.", "大家都同意这个计划。"},
    {"Please send the report by Thursday.", "请在周四之前发送报告。"},
};

// At index 3, No and nada together make a single negation, so two negative words here match one in
// English. March stays a word (marzo), which leaves index 4 without a digit in both languages. At
// index 1 the negation stays on think (No creo).
constexpr CheckExample kExamplesEnEs[] = {
    {"We are not shipping on Friday.", "No lo lanzamos el viernes."},
    {"I don't think the budget will change.", "No creo que el presupuesto vaya a cambiar."},
    {"Nobody has signed the contract yet.", "Nadie ha firmado el contrato todavía."},
    {"There's nothing left to review.", "No queda nada por revisar."},
    {"We can't move the launch to March.", "No podemos mover el lanzamiento a marzo."},
    {"Never deploy on a Friday afternoon.", "Nunca despliegues un viernes por la tarde."},
    {"Don't worry about the slides.", "No te preocupes por las diapositivas."},
    {"It isn't a blocker for the release.", "No es un obstáculo para el lanzamiento."},
    {"No, the client hasn't paid the invoice.", "No, el cliente no ha pagado la factura."},
    {"We cannot accept fewer than 40 units.", "No podemos aceptar menos de 40 unidades."},
    {"We finished the migration without any downtime.", "Terminamos la migración sin ningún tiempo de inactividad."},
    {"We ship version 18.5 on Friday.", "Lanzamos la versión 18.5 el viernes."},
    {"The budget went up by 12 percent.", "El presupuesto subió un 12 por ciento."},
    {"The meeting starts at 3:30 on March 4.", "La reunión empieza a las 3:30 el 4 de marzo."},
    {"About 250 people signed up last week.", "Unas 250 personas se inscribieron la semana pasada."},
    {"Everyone agreed with the plan.", "Todos estuvieron de acuerdo con el plan."},
    {"Please send the report by Thursday.", "Por favor, envía el informe antes del jueves."},
};

constexpr CheckExample kExamplesKoEn[] = {
    {"금요일에는 출시하지 않아요.", "We are not releasing it on Friday."},
    {"예산이 바뀔 것 같지 않아요.", "I don't think the budget will change."},
    {"아직 아무도 계약서에 서명하지 않았어요.", "Nobody has signed the contract yet."},
    {"더 확인할 건 없어요.", "There is nothing left to check."},
    {"출시를 3월로 옮길 수 없어요.", "We can't move the launch to March."},
    {"그 사람은 범인이 아니에요.", "He is not the culprit."},
    {"걱정하지 마세요.", "Don't worry."},
    {"저는 그 얘기를 못 들었어요.", "I didn't hear about that."},
    {"40명보다 적으면 안 돼요.", "It can't be fewer than 40 people."},
    {"사고 없이 공사를 끝냈어요.", "They finished the construction without any accidents."},
    {"잘 모르겠어요.", "I'm not sure."},
    {"금요일에 18.5 버전을 출시해요.", "We release version 18.5 on Friday."},
    {"예산이 12퍼센트 늘었어요.", "The budget went up by 12 percent."},
    {"회의는 3월 4일 3시 30분에 시작해요.", "The meeting starts at 3:30 on March 4."},
    {"지난주에 약 250명이 가입했어요.", "About 250 people signed up last week."},
    {"시청자가 2만 5천 명에서 30만 명으로 늘었어요.", "Viewers grew from 25,000 to 300,000."},
    {"세 사람이 이틀 동안 같이 여행했어요.", "Three people traveled together for two days."},
    {"1.5억 원을 모았어요.", "They raised 150 million won."},
    {"모두 그 계획에 동의했어요.", "Everyone agreed with the plan."},
    {"목요일까지 보고서를 보내 주세요.", "Please send the report by Thursday."},
    {"버전 이 점 삼이 나오기 전까지는 외부에 공유하지 말아 주세요.",
     "Please don't share it outside until version 2.3 is out."},
};

constexpr CheckExample kExamplesKoJa[] = {
    {"금요일에는 출시하지 않아요.", "金曜日にはリリースしません。"},
    {"예산이 바뀔 것 같지 않아요.", "予算は変わらないと思います。"},
    {"아직 아무도 계약서에 서명하지 않았어요.", "まだ誰も契約書に署名していません。"},
    {"더 확인할 건 없어요.", "もう確認することはありません。"},
    {"출시를 3월로 옮길 수 없어요.", "発売を3月に移すことはできません。"},
    {"그 사람은 범인이 아니에요.", "その人は犯人ではありません。"},
    {"걱정하지 마세요.", "心配しないでください。"},
    {"저는 그 얘기를 못 들었어요.", "私はその話を聞いていません。"},
    {"40명보다 적으면 안 돼요.", "40人より少ないとだめです。"},
    {"사고 없이 공사를 끝냈어요.", "事故なく工事を終えました。"},
    {"잘 모르겠어요.", "よくわかりません。"},
    {"금요일에 18.5 버전을 출시해요.", "金曜日にバージョン18.5をリリースします。"},
    {"예산이 12퍼센트 늘었어요.", "予算が12パーセント増えました。"},
    {"회의는 3월 4일 3시 30분에 시작해요.", "会議は3月4日の3時30分に始まります。"},
    {"지난주에 약 250명이 가입했어요.", "先週、約250人が登録しました。"},
    {"시청자가 2만 5천 명에서 30만 명으로 늘었어요.", "視聴者が2万5千人から30万人に増えました。"},
    {"세 사람이 이틀 동안 같이 여행했어요.", "三人が二日間一緒に旅行しました。"},
    {"1.5억 원을 모았어요.", "1.5億ウォンを集めました。"},
    {"모두 그 계획에 동의했어요.", "全員がその計画に賛成しました。"},
    {"목요일까지 보고서를 보내 주세요.", "木曜日までに報告書を送ってください。"},
    {"버전 이 점 삼이 나오기 전까지는 외부에 공유하지 말아 주세요.",
     "バージョン2.3が出るまでは外部に共有しないでください。"},
};

// Large numbers keep their units, as in 2万5千 and 1.5亿, while 퍼센트 becomes the % sign. The
// references serve again as sources of kExamplesZhEn and kExamplesZhKo. They are not the wordings
// of kExamplesEnZh: index 2 has 在合同上签字 here and 签合同 there.
constexpr CheckExample kExamplesKoZh[] = {
    {"금요일에는 출시하지 않아요.", "我们周五不发布。"},
    {"예산이 바뀔 것 같지 않아요.", "我觉得预算不会变。"},
    {"아직 아무도 계약서에 서명하지 않았어요.", "还没有人在合同上签字。"},
    {"더 확인할 건 없어요.", "没有什么需要再确认的了。"},
    {"출시를 3월로 옮길 수 없어요.", "不能把发布推迟到3月。"},
    {"그 사람은 범인이 아니에요.", "他不是犯人。"},
    {"걱정하지 마세요.", "别担心。"},
    {"저는 그 얘기를 못 들었어요.", "我没听说这件事。"},
    {"40명보다 적으면 안 돼요.", "不能少于40人。"},
    {"사고 없이 공사를 끝냈어요.", "工程在没有任何事故的情况下完成了。"},
    {"잘 모르겠어요.", "我不太清楚。"},
    {"금요일에 18.5 버전을 출시해요.", "我们周五发布18.5版本。"},
    {"예산이 12퍼센트 늘었어요.", "预算增加了12%。"},
    {"회의는 3월 4일 3시 30분에 시작해요.", "会议在3月4日3点30分开始。"},
    {"지난주에 약 250명이 가입했어요.", "上周大约有250人注册。"},
    {"시청자가 2만 5천 명에서 30만 명으로 늘었어요.", "观众从2万5千人增加到30万人。"},
    {"세 사람이 이틀 동안 같이 여행했어요.", "三个人一起旅行了两天。"},
    {"1.5억 원을 모았어요.", "他们筹集了1.5亿韩元。"},
    {"모두 그 계획에 동의했어요.", "大家都同意这个计划。"},
    {"목요일까지 보고서를 보내 주세요.", "请在周四之前把报告发过来。"},
    {"버전 이 점 삼이 나오기 전까지는 외부에 공유하지 말아 주세요.", "在2.3版本发布之前，请不要对外分享。"},
};

// The dot has two uses in these references: in 25.000 and 300.000 at index 15 it groups thousands,
// while in 18.5 and 2.3 it is a decimal point. 1.5억 turns into 150 millones. The listener is
// addressed formally (No se preocupe, Envíe), unlike in kExamplesEnEs (No te preocupes, envía).
constexpr CheckExample kExamplesKoEs[] = {
    {"금요일에는 출시하지 않아요.", "No lo lanzamos el viernes."},
    {"예산이 바뀔 것 같지 않아요.", "No creo que el presupuesto cambie."},
    {"아직 아무도 계약서에 서명하지 않았어요.", "Nadie ha firmado el contrato todavía."},
    {"더 확인할 건 없어요.", "No queda nada por revisar."},
    {"출시를 3월로 옮길 수 없어요.", "No podemos mover el lanzamiento a marzo."},
    {"그 사람은 범인이 아니에요.", "Él no es el culpable."},
    {"걱정하지 마세요.", "No se preocupe."},
    {"저는 그 얘기를 못 들었어요.", "No me enteré de eso."},
    {"40명보다 적으면 안 돼요.", "No pueden ser menos de 40 personas."},
    {"사고 없이 공사를 끝냈어요.", "Terminaron la obra sin ningún accidente."},
    {"잘 모르겠어요.", "No estoy seguro."},
    {"금요일에 18.5 버전을 출시해요.", "Lanzamos la versión 18.5 el viernes."},
    {"예산이 12퍼센트 늘었어요.", "El presupuesto subió un 12 por ciento."},
    {"회의는 3월 4일 3시 30분에 시작해요.", "La reunión empieza a las 3:30 el 4 de marzo."},
    {"지난주에 약 250명이 가입했어요.", "Unas 250 personas se registraron la semana pasada."},
    {"시청자가 2만 5천 명에서 30만 명으로 늘었어요.", "Los espectadores pasaron de 25.000 a 300.000."},
    {"세 사람이 이틀 동안 같이 여행했어요.", "Tres personas viajaron juntas durante dos días."},
    {"1.5억 원을 모았어요.", "Reunieron 150 millones de wones."},
    {"모두 그 계획에 동의했어요.", "Todos estuvieron de acuerdo con el plan."},
    {"목요일까지 보고서를 보내 주세요.", "Envíe el informe antes del jueves, por favor."},
    {"버전 이 점 삼이 나오기 전까지는 외부에 공유하지 말아 주세요.",
     "No lo compartan fuera hasta que salga la versión 2.3."},
};

// Index by index, the sources are the references of kExamplesKoJa and the references are those of
// kExamplesKoEn. The numbers change units on the way: 2万5千 becomes 25,000 and 1.5億 becomes 150
// million.
constexpr CheckExample kExamplesJaEn[] = {
    {"金曜日にはリリースしません。", "We are not releasing it on Friday."},
    {"予算は変わらないと思います。", "I don't think the budget will change."},
    {"まだ誰も契約書に署名していません。", "Nobody has signed the contract yet."},
    {"もう確認することはありません。", "There is nothing left to check."},
    {"発売を3月に移すことはできません。", "We can't move the launch to March."},
    {"その人は犯人ではありません。", "He is not the culprit."},
    {"心配しないでください。", "Don't worry."},
    {"私はその話を聞いていません。", "I didn't hear about that."},
    {"40人より少ないとだめです。", "It can't be fewer than 40 people."},
    {"事故なく工事を終えました。", "They finished the construction without any accidents."},
    {"よくわかりません。", "I'm not sure."},
    {"金曜日にバージョン18.5をリリースします。", "We release version 18.5 on Friday."},
    {"予算が12パーセント増えました。", "The budget went up by 12 percent."},
    {"会議は3月4日の3時30分に始まります。", "The meeting starts at 3:30 on March 4."},
    {"先週、約250人が登録しました。", "About 250 people signed up last week."},
    {"視聴者が2万5千人から30万人に増えました。", "Viewers grew from 25,000 to 300,000."},
    {"三人が二日間一緒に旅行しました。", "Three people traveled together for two days."},
    {"1.5億ウォンを集めました。", "They raised 150 million won."},
    {"全員がその計画に賛成しました。", "Everyone agreed with the plan."},
    {"木曜日までに報告書を送ってください。", "Please send the report by Thursday."},
    {"バージョン2.3が出るまでは外部に共有しないでください。",
     "Please don't share it outside until version 2.3 is out."},
};

// The references are the Korean sources of kExamplesKoJa except at index 20, where the version
// stands as 2.3 in digits and not as 이 점 삼. Swapping the two columns of kExamplesKoJa would
// therefore not give this list.
constexpr CheckExample kExamplesJaKo[] = {
    {"金曜日にはリリースしません。", "금요일에는 출시하지 않아요."},
    {"予算は変わらないと思います。", "예산이 바뀔 것 같지 않아요."},
    {"まだ誰も契約書に署名していません。", "아직 아무도 계약서에 서명하지 않았어요."},
    {"もう確認することはありません。", "더 확인할 건 없어요."},
    {"発売を3月に移すことはできません。", "출시를 3월로 옮길 수 없어요."},
    {"その人は犯人ではありません。", "그 사람은 범인이 아니에요."},
    {"心配しないでください。", "걱정하지 마세요."},
    {"私はその話を聞いていません。", "저는 그 얘기를 못 들었어요."},
    {"40人より少ないとだめです。", "40명보다 적으면 안 돼요."},
    {"事故なく工事を終えました。", "사고 없이 공사를 끝냈어요."},
    {"よくわかりません。", "잘 모르겠어요."},
    {"金曜日にバージョン18.5をリリースします。", "금요일에 18.5 버전을 출시해요."},
    {"予算が12パーセント増えました。", "예산이 12퍼센트 늘었어요."},
    {"会議は3月4日の3時30分に始まります。", "회의는 3월 4일 3시 30분에 시작해요."},
    {"先週、約250人が登録しました。", "지난주에 약 250명이 가입했어요."},
    {"視聴者が2万5千人から30万人に増えました。", "시청자가 2만 5천 명에서 30만 명으로 늘었어요."},
    {"三人が二日間一緒に旅行しました。", "세 사람이 이틀 동안 같이 여행했어요."},
    {"1.5億ウォンを集めました。", "1.5억 원을 모았어요."},
    {"全員がその計画に賛成しました。", "모두 그 계획에 동의했어요."},
    {"木曜日までに報告書を送ってください。", "목요일까지 보고서를 보내 주세요."},
    {"バージョン2.3が出るまでは外部に共有しないでください。",
     "버전 2.3이 나오기 전까지는 외부에 공유하지 말아 주세요."},
};

// Signs and units in the sources turn into English forms: 12% becomes 12 percent, 3点30分 becomes
// 3:30, and 1.5亿 becomes 150 million. At index 16 two is written 两, not 二.
constexpr CheckExample kExamplesZhEn[] = {
    {"我们周五不发布。", "We are not releasing it on Friday."},
    {"我觉得预算不会变。", "I don't think the budget will change."},
    {"还没有人在合同上签字。", "Nobody has signed the contract yet."},
    {"没有什么需要再确认的了。", "There is nothing left to check."},
    {"不能把发布推迟到3月。", "We can't move the launch to March."},
    {"他不是犯人。", "He is not the culprit."},
    {"别担心。", "Don't worry."},
    {"我没听说这件事。", "I didn't hear about that."},
    {"不能少于40人。", "It can't be fewer than 40 people."},
    {"工程在没有任何事故的情况下完成了。", "They finished the construction without any accidents."},
    {"我不太清楚。", "I'm not sure."},
    {"我们周五发布18.5版本。", "We release version 18.5 on Friday."},
    {"预算增加了12%。", "The budget went up by 12 percent."},
    {"会议在3月4日3点30分开始。", "The meeting starts at 3:30 on March 4."},
    {"上周大约有250人注册。", "About 250 people signed up last week."},
    {"观众从2万5千人增加到30万人。", "Viewers grew from 25,000 to 300,000."},
    {"三个人一起旅行了两天。", "Three people traveled together for two days."},
    {"他们筹集了1.5亿韩元。", "They raised 150 million won."},
    {"大家都同意这个计划。", "Everyone agreed with the plan."},
    {"请在周四之前把报告发过来。", "Please send the report by Thursday."},
    {"在2.3版本发布之前，请不要对外分享。", "Please don't share it outside until version 2.3 is out."},
};

// As in kExamplesJaKo, index 20 has 2.3 in digits, so this is not kExamplesKoZh with its columns
// swapped either. The % sign at index 12 becomes the word 퍼센트.
constexpr CheckExample kExamplesZhKo[] = {
    {"我们周五不发布。", "금요일에는 출시하지 않아요."},
    {"我觉得预算不会变。", "예산이 바뀔 것 같지 않아요."},
    {"还没有人在合同上签字。", "아직 아무도 계약서에 서명하지 않았어요."},
    {"没有什么需要再确认的了。", "더 확인할 건 없어요."},
    {"不能把发布推迟到3月。", "출시를 3월로 옮길 수 없어요."},
    {"他不是犯人。", "그 사람은 범인이 아니에요."},
    {"别担心。", "걱정하지 마세요."},
    {"我没听说这件事。", "저는 그 얘기를 못 들었어요."},
    {"不能少于40人。", "40명보다 적으면 안 돼요."},
    {"工程在没有任何事故的情况下完成了。", "사고 없이 공사를 끝냈어요."},
    {"我不太清楚。", "잘 모르겠어요."},
    {"我们周五发布18.5版本。", "금요일에 18.5 버전을 출시해요."},
    {"预算增加了12%。", "예산이 12퍼센트 늘었어요."},
    {"会议在3月4日3点30分开始。", "회의는 3월 4일 3시 30분에 시작해요."},
    {"上周大约有250人注册。", "지난주에 약 250명이 가입했어요."},
    {"观众从2万5千人增加到30万人。", "시청자가 2만 5천 명에서 30만 명으로 늘었어요."},
    {"三个人一起旅行了两天。", "세 사람이 이틀 동안 같이 여행했어요."},
    {"他们筹集了1.5亿韩元。", "1.5억 원을 모았어요."},
    {"大家都同意这个计划。", "모두 그 계획에 동의했어요."},
    {"请在周四之前把报告发过来。", "목요일까지 보고서를 보내 주세요."},
    {"在2.3版本发布之前，请不要对外分享。", "버전 2.3이 나오기 전까지는 외부에 공유하지 말아 주세요."},
};

// Both uses of the dot now stand in the source: 25.000 at index 15 is 25,000, but 18.5 at index 11
// is eighteen and a half. Reading the dot as a decimal point throughout would turn 25,000 viewers
// into 25.
constexpr CheckExample kExamplesEsEn[] = {
    {"No lo lanzamos el viernes.", "We are not releasing it on Friday."},
    {"No creo que el presupuesto cambie.", "I don't think the budget will change."},
    {"Nadie ha firmado el contrato todavía.", "Nobody has signed the contract yet."},
    {"No queda nada por revisar.", "There is nothing left to check."},
    {"No podemos mover el lanzamiento a marzo.", "We can't move the launch to March."},
    {"Él no es el culpable.", "He is not the culprit."},
    {"No se preocupe.", "Don't worry."},
    {"No me enteré de eso.", "I didn't hear about that."},
    {"No pueden ser menos de 40 personas.", "It can't be fewer than 40 people."},
    {"Terminaron la obra sin ningún accidente.", "They finished the construction without any accidents."},
    {"No estoy seguro.", "I'm not sure."},
    {"Lanzamos la versión 18.5 el viernes.", "We release version 18.5 on Friday."},
    {"El presupuesto subió un 12 por ciento.", "The budget went up by 12 percent."},
    {"La reunión empieza a las 3:30 el 4 de marzo.", "The meeting starts at 3:30 on March 4."},
    {"Unas 250 personas se registraron la semana pasada.", "About 250 people signed up last week."},
    {"Los espectadores pasaron de 25.000 a 300.000.", "Viewers grew from 25,000 to 300,000."},
    {"Tres personas viajaron juntas durante dos días.", "Three people traveled together for two days."},
    {"Reunieron 150 millones de wones.", "They raised 150 million won."},
    {"Todos estuvieron de acuerdo con el plan.", "Everyone agreed with the plan."},
    {"Envíe el informe antes del jueves, por favor.", "Please send the report by Thursday."},
    {"No lo compartan fuera hasta que salga la versión 2.3.",
     "Please don't share it outside until version 2.3 is out."},
};

// Index 17 needs a change of unit: 150 millones is 150 x 1,000,000 = 1.5 x 100,000,000, which is
// 1.5억. At index 15, 25.000 becomes 2만 5천. The version at index 20 is in digits on both sides.
constexpr CheckExample kExamplesEsKo[] = {
    {"No lo lanzamos el viernes.", "금요일에는 출시하지 않아요."},
    {"No creo que el presupuesto cambie.", "예산이 바뀔 것 같지 않아요."},
    {"Nadie ha firmado el contrato todavía.", "아직 아무도 계약서에 서명하지 않았어요."},
    {"No queda nada por revisar.", "더 확인할 건 없어요."},
    {"No podemos mover el lanzamiento a marzo.", "출시를 3월로 옮길 수 없어요."},
    {"Él no es el culpable.", "그 사람은 범인이 아니에요."},
    {"No se preocupe.", "걱정하지 마세요."},
    {"No me enteré de eso.", "저는 그 얘기를 못 들었어요."},
    {"No pueden ser menos de 40 personas.", "40명보다 적으면 안 돼요."},
    {"Terminaron la obra sin ningún accidente.", "사고 없이 공사를 끝냈어요."},
    {"No estoy seguro.", "잘 모르겠어요."},
    {"Lanzamos la versión 18.5 el viernes.", "금요일에 18.5 버전을 출시해요."},
    {"El presupuesto subió un 12 por ciento.", "예산이 12퍼센트 늘었어요."},
    {"La reunión empieza a las 3:30 el 4 de marzo.", "회의는 3월 4일 3시 30분에 시작해요."},
    {"Unas 250 personas se registraron la semana pasada.", "지난주에 약 250명이 가입했어요."},
    {"Los espectadores pasaron de 25.000 a 300.000.", "시청자가 2만 5천 명에서 30만 명으로 늘었어요."},
    {"Tres personas viajaron juntas durante dos días.", "세 사람이 이틀 동안 같이 여행했어요."},
    {"Reunieron 150 millones de wones.", "1.5억 원을 모았어요."},
    {"Todos estuvieron de acuerdo con el plan.", "모두 그 계획에 동의했어요."},
    {"Envíe el informe antes del jueves, por favor.", "목요일까지 보고서를 보내 주세요."},
    {"No lo compartan fuera hasta que salga la versión 2.3.",
     "버전 2.3이 나오기 전까지는 외부에 공유하지 말아 주세요."},
};

// Ties a pair to its list. A span keeps the length out of the type, so lists of 17, 19 and 21
// entries fit in one table.
struct PairExamples {
  // Source code, hyphen, target code, in lower case: the spelling of the pack ids, and the exact
  // text check_examples compares.
  std::string_view id;
  // Views one of the constant arrays above and copies nothing.
  std::span<const CheckExample> examples;
};

// One row for each of the 14 pairs in kTable, in the same order, although check_examples goes by
// id and not by position. A pair left out here still compiles and simply gets an empty list; the
// example counts in kTable are what would show it.
constexpr PairExamples kPairExamples[] = {
    {"en-ko", kExamplesEnKo}, {"ko-en", kExamplesKoEn}, {"ko-ja", kExamplesKoJa}, {"ko-zh", kExamplesKoZh},
    {"ko-es", kExamplesKoEs}, {"en-ja", kExamplesEnJa}, {"en-zh", kExamplesEnZh}, {"en-es", kExamplesEnEs},
    {"ja-en", kExamplesJaEn}, {"zh-en", kExamplesZhEn}, {"es-en", kExamplesEsEn}, {"ja-ko", kExamplesJaKo},
    {"zh-ko", kExamplesZhKo}, {"es-ko", kExamplesEsKo},
};

}  // namespace

// Takes a single language code, not a pair: en finds its lists, while en-ko or EN falls through to
// the empty result at the end. Both arrays in a return have the same element type, so only their
// order, topic openers before closing phrases, tells them apart.
SourceLists source_lists(std::string_view language) {
  if (language == "en") return {kTopicShiftEn, kClosingEn};
  if (language == "ko") return {kTopicShiftKo, kClosingKo};
  if (language == "ja") return {kTopicShiftJa, kClosingJa};
  if (language == "zh") return {kTopicShiftZh, kClosingZh};
  if (language == "es") return {kTopicShiftEs, kClosingEs};
  return {};
}

// Compares ids exactly from the front of the table, so ko-es is found at the fifth row and an
// unknown pair costs 14 comparisons. The result views constant arrays and stays valid for as long
// as the program runs.
std::span<const CheckExample> check_examples(std::string_view pair) {
  for (const PairExamples& entry : kPairExamples) {
    if (entry.id == pair) return entry.examples;
  }
  // EN-KO, fr-en and empty text all end here. The caller gets an empty span and no error, so it
  // has to test for that before it uses front() or an index.
  return {};
}

// The span takes its size from the array, so a remark added to the table needs no change here,
// only in the count the tests expect.
std::span<const IdiomRemark> idiom_remarks_en_ko() { return kIdiomRemarksEnKo; }

// Has no pair parameter, like idiom_remarks_en_ko: the examples fit en-ko only, and keeping them
// out of other packs is up to the caller.
std::span<const MisreadingExample> misreading_examples_en_ko() { return kMisreadingEnKo; }

}  // namespace tavro::translate::internal
