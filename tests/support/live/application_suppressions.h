// What the libraries a whole live application loads keep for the life of the process, told to the leak
// checker, and how the checker must look at them. Defines the sanitizer's hooks: include this in exactly one
// source of a test program that starts the whole application.
#pragma once

extern "C" const char* __lsan_default_suppressions() {
  // Fontconfig keeps the patterns of the fonts it matched for as long as the process runs, without a way to
  // release them that Pango's font map would not use again; libdbus keeps its connection to the session bus
  // for good; the sidebar's page starts the web engine, whose JavaScriptCore keeps cycles of its own objects
  // for the life of the process. None of them is a leak of ours.
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libjavascriptcoregtk-4.1.so\n";
}

extern "C" const char* __asan_default_options() {
  // The application loads WebKitGTK (with JavaScriptCore) through the web engine module, so their
  // thread-local variables are allocated per thread with malloc rather than set aside at start-up. The
  // sanitizer runtime works out the size of such a block by a guess that takes a block starting 16 bytes
  // into a page for an old glibc's (with a size header before it), and the small block of JavaScriptCore
  // often starts just there: it then reads the allocator's own header as that size and the leak checker
  // faults on a made-up range. It is told not to follow these blocks itself; with this glibc they are
  // allocations like any other, reached through each thread's table of blocks, so none goes unchecked.
  return "intercept_tls_get_addr=0";
}
