// Speech synthesis. So far: the records and the error every part shares, audio output on a chosen device, the
// system voices and the built-in neural voice, the synthesizer that chooses among the voices, the speech queue
// that reads lines aloud (its queue, worker, counters, voice per speaker and play-aloud switch), and the
// text-to-phoneme readers of the built-in voice, which turn a
// line of text into the phoneme string the voice model reads.
//
//   #include "speech/speech.h"
//   using namespace tavro::speech;
//
//   EnglishG2p english = TAVRO_TRY(english_g2p_new(voice_folder));   // reads us_silver.json, us_gold.json
//   std::string phonemes = english.phonemize("The 21st of May.");
//   std::string spanish = SpanishG2p().phonemize("Son 3,5 dólares.");
//   JapaneseG2p japanese = TAVRO_TRY(japanese_g2p_new(voice_folder));  // reads ipadic/, ja_words.txt
//   MandarinG2p mandarin = TAVRO_TRY(mandarin_g2p_new(voice_folder));  // kMandarin.txt, pinyin.txt, dict.txt
//
//   BuiltinVoice voice = TAVRO_TRY(builtin_voice_load(voice_folder, "en", false, "af_bella"));
//   AudioChunk speech = TAVRO_TRY(builtin_voice_speak(voice, "On the 21st, $3.75", 1.0));   // 24000 Hz
//   AudioChunk other = TAVRO_TRY(windows_synthesize(*voices, "Bonjour.", "fr", 1.0, {}));
//
//   StartedSpeech queue = TAVRO_TRY(speech_output_start(config, services));   // the worker reads the newest line
//   queue.output->speech_output_say("Good morning.", "en", 2);
//
//   auto output = TAVRO_TRY(output_open({.playback = playback}, "Headphones", notice));
//   output_play(*output, AudioChunk{samples, 24000});          // false: not ready, the chunk is dropped
//   output_wait(*output);
//
// Headers:
//   speech_error.h           SpeechError and its kinds, OutputOpenError, to_error
//   voice_config.h           VoiceConfig, CloudSynthesizer, SpeakingObserver, ChunkSink
//   voice_id.h               voice ids ("system:" + a system voice's name), primary_subtag, voice_key
//   voice_entry.h            VoiceEntry, VoiceGender, voice_entry_json
//   audio_chunk.h            AudioChunk: mono samples and their rate
//   play/audio_output.h      AudioOutput, OutputNotice, output_open, output_play, output_wait, output_check
//   play/opened_output.h     OutputServices, OpenedOutput, output_choose, output_device_open, name matching
//   play/output_devices.h    device_present, device_class, default_output_name, output_device_names and entries
//   play/render_thread.h     the render thread "tavro-earphones", render_step_error
//   play/frames.h            SampleEncoding, sample_encode, FrameWriter, frames_write, floats_write
//   play/output_queue.h      OutputQueue
//   play/resample_linear.h   resample_linear
//   speech_output.h          SpeechOutput, SpeechCounters, speaks_language: the speech queue's lines, held
//                            device, missing voice, counters and play-aloud switch, and the program's own voices
//   speech_start.h           StartedSpeech, SpeechServices, speech_output_start: starting the speech queue
//   speech_queue.h           the queue's worker "tavro-whisper": LineReader, LinePlayer, speech_queue_start
//   synthesizer.h            Synthesizer (which voice reads a line), voice_available, voices_for_language
//   own_voice.h              the own voice: voice_data_write/read, own_voice_make, own_voice_model_load,
//                            own_voice_speak
//   korean_speaker.h         KoreanSpeaker, KoreanVoiceLoad: the Korean voice as the synthesizer reads with it
//   voice_rotation.h         VoiceRotation, voice_rotation_new: a voice per speaker, round robin
//   windows_voice.h          the system voices: windows_voices, windows_voice_entries, windows_synthesize
//   wav_decode.h             wav_decode: a system voice's WAV bytes as an AudioChunk
//   builtin_voice.h          BuiltinVoice, builtin_voice_load, builtin_voice_select, builtin_voice_speak
//   builtin/voice_languages.h  VoiceLanguage, builtin_language, voice_display_name
//   builtin/voice_files.h    voice_model_file, voice_pick, voice_file_present, builtin_voice_installed, builtin_voices
//   builtin/symbol_table.h   SymbolTable, symbol_table_parse, phoneme_ids
//   builtin/style_rows.h     style_rows_read, style_row
//   builtin/phoneme_chunks.h phoneme_chunks: at most 510 symbols a run
//   builtin/voice_session.h  voice_session_open, voice_intra_op_threads
//   g2p/g2p.h                the G2p interface and the phoneme string
//   g2p/token.h              Token: Word and Punct
//   g2p/split_words.h        split_words and the kept punctuation
//   g2p/join_tokens.h        join_tokens
//   g2p/digit_runs.h         split_digit_runs
//   g2p/number_token.h       number_token: a number word cut into its signs, run and suffix; starts_number
//   g2p/full_width.h         the full-width forms the Japanese and Mandarin readers fold to ASCII
//   g2p/data_file.h          reading a reader's data file, errors naming the file
//   g2p/en/english_g2p.h     EnglishG2p, english_g2p_new, english_phonemize (the articles)
//   g2p/en/dictionaries.h    loading the two dictionaries, dictionary_reading
//   g2p/en/pronunciation_map.h  PronunciationMap, lexicon_lookup
//   g2p/en/word_phonemes.h   word_phonemes, words_phonemes, the compound split
//   g2p/en/suffixes.h        suffix_phonemes
//   g2p/en/spelling.h        spell_letters
//   g2p/en/letter_rules.h    letter_rules and its 45 rules
//   g2p/en/numbers.h         number_reading, number_words, digit_words
//   g2p/en/vowels.h          the vowel symbols and stress marks
//   g2p/es/spanish_g2p.h     SpanishG2p, spanish_phonemize
//   g2p/es/word_reading.h    segments, nuclei, stress, spanish_word_phonemes
//   g2p/es/numbers.h         spanish_number, thousands_grouped, spanish_cardinal, apocope
//   g2p/ja/japanese_g2p.h    JapaneseG2p, japanese_g2p_new, japanese_reading_items, japanese_phonemize
//   g2p/ja/analyser.h        MorphemeAnalyser (MeCab over IPADIC), Morpheme, the dictionary folder
//   g2p/ja/text_runs.h       japanese_normalize, japanese_runs: number runs and text runs
//   g2p/ja/numbers.h         number_reading, digits_reading
//   g2p/ja/counters.h        counter_adjust, sokuon_form, counter_table_reading
//   g2p/ja/reading_item.h    ReadingItem, ReadingKind
//   g2p/ja/morpheme_items.h  morpheme_item (rules 1 to 6), punctuation_item
//   g2p/ja/word_list.h       WordList, word_list_load, merge_word_list
//   g2p/ja/kana.h            is_kana, katakana_to_hiragana
//   g2p/ja/kana_ipa.h        KanaTables, kana_to_ipa, digraph_lookup
//   g2p/ja/join_items.h      join_reading_items: IPA pieces and the glottal-stop rule
//   g2p/zh/mandarin_g2p.h    MandarinG2p, mandarin_g2p_new, mandarin_phonemize, the reading choice
//   g2p/zh/tables.h          the character, phrase and frequency tables and their files
//   g2p/zh/pinyin.h          PinyinSyllable, pinyin_parse, pinyin_ipa
//   g2p/zh/numerals.h        read_numbers, quantity_reading, read_digits
//   g2p/zh/text_folds.h      fold_full_width, map_cjk_brackets
//   g2p/zh/segment.h         segment_han, word_score
//   korean/files.h           korean_voice_installed, korean_voice_usable, voice_gpu_capable
//   korean/model_set.h       KoreanModelSet, korean_models_load, session_load, the talker and predictor checks,
//                            the set's constants
//   korean/generate.h        korean_speak, korean_generate, talker_step, model_set_measure, korean_voice_load
//   korean/decoder.h         CodeChunk, code_chunk_make, decode_chunk, speak_with_decoder, SpeakStats,
//                            samples_append: the decoder thread "tavro-korean-decoder"
//   korean/speaker.h         korean_speaker_load: the Korean voice behind KoreanSpeaker
//   korean/sample.h          code_sample, logits_mask, logits_penalise, splitmix64_next
//   korean/tokenizer/tokenizer.h      KoreanTokenizer, tokenizer_load, tokenizer_build, tokenizer_encode
//   korean/tokenizer/tables.h         the vocabulary and merge ranks and their files
//   korean/tokenizer/pre_tokenizer.h  PreTokenizer (PCRE2), its pattern and match limit
//   korean/tokenizer/merge.h          bpe_merge (a heap of pairs)
//   korean/tokenizer/byte_table.h     the byte alphabet
//   korean/int8_compute/matmul_int8.h matmul_int8_rewrite
//
// The readers hold their data read-only once built: phonemize never fails and may run on any thread at once.
// What the readers of every language share (word splitting and joining, digit runs, data files) is at the
// top of g2p/; each language has a folder of its own beside it.
#pragma once

#include "speech/audio_chunk.h"
#include "speech/builtin/phoneme_chunks.h"
#include "speech/builtin/style_rows.h"
#include "speech/builtin/symbol_table.h"
#include "speech/builtin/voice_files.h"
#include "speech/builtin/voice_languages.h"
#include "speech/builtin/voice_session.h"
#include "speech/builtin_voice.h"
#include "speech/g2p/data_file.h"
#include "speech/g2p/digit_runs.h"
#include "speech/g2p/en/dictionaries.h"
#include "speech/g2p/en/english_g2p.h"
#include "speech/g2p/en/letter_rules.h"
#include "speech/g2p/en/numbers.h"
#include "speech/g2p/en/pronunciation_map.h"
#include "speech/g2p/en/spelling.h"
#include "speech/g2p/en/suffixes.h"
#include "speech/g2p/en/vowels.h"
#include "speech/g2p/en/word_phonemes.h"
#include "speech/g2p/es/numbers.h"
#include "speech/g2p/es/spanish_g2p.h"
#include "speech/g2p/es/word_reading.h"
#include "speech/g2p/g2p.h"
#include "speech/g2p/ja/analyser.h"
#include "speech/g2p/ja/counters.h"
#include "speech/g2p/ja/japanese_g2p.h"
#include "speech/g2p/ja/join_items.h"
#include "speech/g2p/ja/kana.h"
#include "speech/g2p/ja/kana_ipa.h"
#include "speech/g2p/ja/morpheme_items.h"
#include "speech/g2p/ja/numbers.h"
#include "speech/g2p/ja/reading_item.h"
#include "speech/g2p/ja/text_runs.h"
#include "speech/g2p/ja/word_list.h"
#include "speech/g2p/join_tokens.h"
#include "speech/g2p/number_token.h"
#include "speech/g2p/split_words.h"
#include "speech/g2p/token.h"
#include "speech/g2p/zh/mandarin_g2p.h"
#include "speech/g2p/zh/numerals.h"
#include "speech/g2p/zh/pinyin.h"
#include "speech/g2p/zh/segment.h"
#include "speech/g2p/zh/tables.h"
#include "speech/g2p/zh/text_folds.h"
#include "speech/korean/decoder.h"
#include "speech/korean/files.h"
#include "speech/korean/generate.h"
#include "speech/korean/int8_compute/matmul_int8.h"
#include "speech/korean/model_set.h"
#include "speech/korean/sample.h"
#include "speech/korean/speaker.h"
#include "speech/korean/tokenizer/byte_table.h"
#include "speech/korean/tokenizer/merge.h"
#include "speech/korean/tokenizer/pre_tokenizer.h"
#include "speech/korean/tokenizer/tables.h"
#include "speech/korean/tokenizer/tokenizer.h"
#include "speech/korean_speaker.h"
#include "speech/own_voice.h"
#include "speech/play/audio_output.h"
#include "speech/play/frames.h"
#include "speech/play/opened_output.h"
#include "speech/play/output_devices.h"
#include "speech/play/output_queue.h"
#include "speech/play/render_thread.h"
#include "speech/play/resample_linear.h"
#include "speech/speech_error.h"
#include "speech/speech_output.h"
#include "speech/speech_queue.h"
#include "speech/speech_start.h"
#include "speech/synthesizer.h"
#include "speech/voice_config.h"
#include "speech/voice_entry.h"
#include "speech/voice_id.h"
#include "speech/voice_rotation.h"
#include "speech/wav_decode.h"
#include "speech/windows_voice.h"
