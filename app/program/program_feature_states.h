// The features' own records of AppState (AppState::features), made by the program in one fixed order at start
// so that they go in its reverse at exit; only this place knows them all (app/main.cpp makes it
// AppParts::feature_states). A record a test host never makes is made on its first ask.
//
//   options.feature_states = program::program_feature_states;
#pragma once

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::program {

// program_feature_states: makes the records, in this order: the nearby share's and the phones server's slots,
// the quick phrases' voice, the test meter's slot, the meeting's material, the live captions' kept subtitles,
// the problem report's flag, the heard glossary packs, the meeting record, the saved notes' expiry report and the
// virtual camera's record.
void program_feature_states(core::App& app);

}  // namespace tavro::app::program
