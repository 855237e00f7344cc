// SPDX-License-Identifier: GPL-3.0-or-later
// The leak checker of sanitized builds reads these suppressions (the same as lsan.supp beside
// this file, which the tests pass to the programs they start): leaks inside fontconfig, which
// keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
