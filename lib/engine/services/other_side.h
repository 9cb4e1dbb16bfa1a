// What the session start-up and the caption worker use of the other side's lines work: the messages of the link
// to "tavro-others" and its body, which the caption worker starts through a deferred starter in sessions that
// take the other side's lines.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "base/channel.h"
#include "engine/event.h"
#include "engine/services/model_hold.h"
#include "engine/session_config.h"
#include "engine/shared_values.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// OtherSidePack: the other side's pack; its source is the other side's main language.
struct OtherSidePack {
  translate::LanguagePack pack;
  bool own_pair = false;  // the pack of the session's own language pair
  bool fallback = false;  // found among all packs, outside the session's pairs
};

// OthersMessage: a message to "tavro-others"; the caption worker is its only sender.
struct OthersMessage {
  struct Line {                         // a line of the other side's pair, as it was shown
    std::unique_ptr<Event::Line> line;  // boxed: a line is large beside the texts
    std::string pair;                   // its five-character pair code ("ko-en")
  };
  struct GlossaryText {  // the session's glossary text
    std::string text;
  };
  struct SecondGlossaryText {  // the session's second glossary text
    std::string text;
  };
  std::variant<Line, GlossaryText, SecondGlossaryText> message;
};

// OthersThreadInputs: what "tavro-others" owns.
struct OthersThreadInputs {
  SessionConfig config;
  base::Receiver<OthersMessage> input;  // ends when the caption worker drops its sender
  base::Sender<Event> events;
  std::shared_ptr<TranslationModelHold> model_hold;
  SharedFlag stop;
};

class OtherSide {
 public:
  virtual ~OtherSide() = default;

  // others_thread_main: runs until every sender of its input is gone or the stop flag rises.
  virtual void others_thread_main(OthersThreadInputs inputs) = 0;
};

}  // namespace tavro::engine
