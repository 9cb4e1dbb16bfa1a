#!/usr/bin/python3
"""Tests of tools/unreached's reading of demangled names (ctest -L tree): which functions it counts as the
project's own and which special members it leaves out of its list.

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


if __name__ == "__main__":
    unittest.main()
