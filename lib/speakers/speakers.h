// Speakers: telling the voices of a live session apart, and reading people's names out of its transcript.
//
// - "speakers/tracker.h": the online speaker tracker (labels, matching, merging, comparing, alike speakers).
// - "speakers/cluster.h": the tracker's clusters as pure logic over embeddings.
// - "speakers/embedding.h": the speaker-embedding model and unit-length embeddings of stretches of speech.
// - "speakers/features.h": the program's own 80-band filterbank features.
// - "speakers/names.h": listened-for names addressed or mentioned, self-introductions, "Name (role)" labels, the
//   model's JSON answer about a speaker's own name.
// - "speakers/name_match.h": phonetic keys and name similarity.
// - "speakers/name_ask.h": asking the language model for a speaker's own name.
// - "speakers/error.h": SpeakerError and its display texts.
//
//   namespace spk = tavro::speakers;
//   auto tracker = spk::speaker_tracker_new(model_path, std::nullopt);
//   if (!tracker) return std::unexpected(spk::to_error(tracker.error()));
//   auto label = spk::speaker_tracker_label(*tracker, utterance_samples);
//   if (auto call = spk::names_in_text(line, listened_names)) emit_name_called(*call);
#pragma once

#include "speakers/cluster.h"
#include "speakers/embedding.h"
#include "speakers/error.h"
#include "speakers/features.h"
#include "speakers/name_ask.h"
#include "speakers/name_match.h"
#include "speakers/names.h"
#include "speakers/tracker.h"
