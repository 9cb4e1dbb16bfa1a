#!/usr/bin/python3
"""Tests of tools/unreached's reading of demangled names (ctest -L tree): which functions it counts as the
project's own, which special members it leaves out of its list, and which its keep file sets apart.

    python3 tools/unreached_test.py
"""
import unittest
from importlib.machinery import SourceFileLoader
from pathlib import Path

unreached = SourceFileLoader("unreached", str(Path(__file__).resolve().parent / "unreached")).load_module()


class SpecialMember(unittest.TestCase):
    CASES = [
        # (demangled name, a special member)
        ("tavro::engine::Event::operator=(tavro::engine::Event const&)", True),
        ("tavro::engine::Watch::operator=(tavro::engine::Watch&&)", True),
        ("tavro::engine::HushGuard::~HushGuard()", True),
        ("tavro::cloud::(anonymous namespace)::CaptionReading::~CaptionReading()", True),
        ("tavro::engine::Notice::Notice(tavro::engine::Notice const&)", True),
        ("tavro::base::Child::Child(tavro::base::Child&&)", True),
        # Constructors that take something else are a type's own ways to be made.
        ("tavro::engine::Notice::Notice(tavro::engine::Notice::OwnPlayback)", False),
        ("tavro::engine::Notice::Notice()", False),
        ("tavro::speech::VoiceRotation::VoiceRotation(std::vector<tavro::speech::VoiceEntry> )", False),
        ("tavro::engine::Event::Event(tavro::engine::Event::Line const&)", False),
        # Functions, members and operators other than assignment.
        ("tavro::engine::operator==(tavro::engine::Event const&, tavro::engine::Event const&)", False),
        ("tavro::app::camera_status(tavro::app::AppState&, bool)", False),
        ("tavro::base::Thread::name() const", False),
        ("tavro::engine::watch_state(tavro::engine::WatchReader const&)", False),
    ]

    def test_cases(self):
        for text, special in self.CASES:
            with self.subTest(text=text):
                self.assertEqual(unreached.special_member(text), special)


class ProjectFunction(unittest.TestCase):
    CASES = [
        ("tavro::app::camera_status(tavro::app::AppState&, bool)", True),
        ("tavro::app::(anonymous namespace)::text_member(json const&, char const*)", True),
        ("std::vector<int>::push_back(int const&)", False),  # not the project's
        ("tavro::base::Guarded<int>::with(auto)", False),  # a template instance
        ("tavro::app::run(tavro::app::App&)::{lambda()#1}::operator()() const", False),  # a lambda's body
    ]

    def test_cases(self):
        for text, own in self.CASES:
            with self.subTest(text=text):
                self.assertEqual(unreached.project_function(text), own)


class KeepFile(unittest.TestCase):
    FILE = """
# test support the design keeps in the library
tavro::base::ManualClock::*   # the tests' clock
tavro::camera::(anonymous namespace)::put_file   # the helper program's
tavro::asr::words_since(std::span<tavro::asr::TimedWord const>, double, double)  # the steps name no caller
tavro::numguard::never_built   # matches nothing
"""

    CASES = [
        # (demangled, shortened name; the reason it is kept, or None)
        ("tavro::base::ManualClock::advance(std::chrono::nanoseconds)", "the tests' clock"),
        ("tavro::base::ManualClock::ManualClock()", "the tests' clock"),
        ("tavro::base::ManualClock::this_thread_mark()::Holder::~Holder()", "the tests' clock"),
        # A name pattern is the whole name, not its beginning.
        ("tavro::base::ManualClockish::now() const", None),
        ("tavro::camera::(anonymous namespace)::put_file(std::filesystem::path const&, std::string_view)",
         "the helper program's"),
        ("tavro::camera::(anonymous namespace)::put_files(std::filesystem::path const&)", None),
        # A pattern with parameters matches those parameters only.
        ("tavro::asr::words_since(std::span<tavro::asr::TimedWord const>, double, double)",
         "the steps name no caller"),
        ("tavro::asr::words_since(std::span<tavro::asr::TimedWord const>, double)", None),
        ("tavro::base::fold_case(std::string_view)", None),
    ]

    def test_cases(self):
        kept, errors = unreached.read_keep(self.FILE)
        self.assertEqual(errors, [])
        for text, reason in self.CASES:
            with self.subTest(text=text):
                self.assertEqual(unreached.keep_reason(kept, text), reason)
        self.assertEqual([entry.pattern for entry in kept if not entry.matched], ["tavro::numguard::never_built"])

    def test_a_line_without_a_reason_is_an_error(self):
        for line in ["tavro::base::fold_case", "tavro::base::fold_case #", "# only a comment"]:
            with self.subTest(line=line):
                kept, errors = unreached.read_keep(line)
                self.assertEqual(kept, [])
                self.assertEqual(len(errors), 0 if line.startswith("#") else 1)

    def test_the_function_name_stops_at_the_parameters(self):
        for text, name in [
            ("tavro::a::f(int)", "tavro::a::f"),
            ("tavro::a::(anonymous namespace)::g(int, (anonymous namespace)::T)", "tavro::a::(anonymous namespace)::g"),
            ("tavro::a::f()::Holder::Holder()", "tavro::a::f"),
        ]:
            with self.subTest(text=text):
                self.assertEqual(unreached.function_name(text), name)


if __name__ == "__main__":
    unittest.main()
