// Tells the leak checker about what Fontconfig keeps for the life of the process. Defines the sanitizer's
// hook: include this in exactly one source of a test program that draws text.
#pragma once

// Fontconfig keeps the patterns of the fonts it matched for as long as the process runs, without a way to
// release them that Pango's font map would not use again: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
