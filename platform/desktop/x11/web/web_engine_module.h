// The web engine module: WebKitGTK behind the program's web views, built as a module of its own that the
// program loads (dlopen) only when it first shows a web page, so that a program showing none neither loads
// WebKitGTK nor starts its processes. This header is all the program and the module share: what the
// program hands the engine and the one function the module exports. It names no WebKitGTK type.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/desktop/web_engine_service.h"

typedef struct _GtkWidget GtkWidget;

namespace desktop::x11 {

// The child layer of the program's window of that number while the window is shown, else null.
using ChildLayerFinder = std::function<GtkWidget*(std::uint64_t windowNumber)>;

// What the engine needs of the program it serves. The module keeps no state of the program's own (its run
// loop, its log), so it reaches them only through these.
struct WebEngineHost {
  // Site data (cookies in "cookies.sqlite", local storage, databases) and the disk cache.
  std::filesystem::path dataDirectory;
  std::filesystem::path cacheDirectory;
  // Where pages stand in the program's windows.
  ChildLayerFinder childLayerOf;
  // Runs work on the program's main queue, after the current turn (the page's events reach the program
  // so, never from inside WebKit's own signal handlers).
  std::function<void(std::function<void()>)> runOnMainQueue;
  // Writes one diagnostic line.
  std::function<void(std::string_view)> log;
};

// The name of the module's entry, and its type: makes the engine, or returns null when it cannot.
inline constexpr const char* kMakeWebEngineSymbol = "quillo_make_web_engine";
using MakeWebEngine = WebEngineService* (*)(const WebEngineHost& host);

}  // namespace desktop::x11

// The module's entry (see MakeWebEngine); the caller owns the engine it returns.
extern "C" desktop::WebEngineService* quillo_make_web_engine(const desktop::x11::WebEngineHost& host);
