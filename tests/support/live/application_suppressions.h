// What the libraries a whole live application loads keep for the life of the process, told to the leak
// checker, and how the checker is to look at the threads they start. Defines the sanitizers' hooks: include
// this in exactly one source of a test program that starts the whole application.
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
  // The web engine is a module the application loads with dlopen, so the thread-local variables of the web
  // engine's libraries live in dynamically allocated TLS. The address sanitizer's record of that TLS for the
  // engine's own threads goes out of date with this C library, and the leak checker, following the record
  // at exit, crashes before it reports anything. Without the record the checker still scans every thread's
  // stack and static TLS, and a block only dynamic TLS points to would be reported, never hidden.
  return "intercept_tls_get_addr=0";
}
