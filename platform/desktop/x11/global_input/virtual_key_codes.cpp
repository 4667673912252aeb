/*
 * Converts between the platform's key and modifier numbers and X's. A fixed table pairs each
 * virtual key code with an XKB key name, and xkbKeyName and virtualKeyCode scan it from opposite
 * sides. Two bitmask functions map hot-key modifiers to an X modifier mask, and an X modifier
 * state to event flags.
 */
#include "platform/desktop/x11/global_input/virtual_key_codes.h"

#include <X11/X.h>

#include <array>
#include <utility>

namespace desktop::x11 {
namespace {

// Codes appear in rising order, each once. A code absent from the table has no key, and both
// lookups return nothing for it.
constexpr std::pair<std::uint16_t, std::string_view> kKeys[] = {
    {0, "AC01"},   {1, "AC02"},   {2, "AC03"},   {3, "AC04"},   {4, "AC06"},   {5, "AC05"},   {6, "AB01"},
    {7, "AB02"},   {8, "AB03"},   {9, "AB04"},   {10, "LSGT"},  {11, "AB05"},  {12, "AD01"},  {13, "AD02"},
    {14, "AD03"},  {15, "AD04"},  {16, "AD06"},  {17, "AD05"},  {18, "AE01"},  {19, "AE02"},  {20, "AE03"},
    {21, "AE04"},  {22, "AE06"},  {23, "AE05"},  {24, "AE12"},  {25, "AE09"},  {26, "AE07"},  {27, "AE11"},
    {28, "AE08"},  {29, "AE10"},  {30, "AD12"},  {31, "AD09"},  {32, "AD07"},  {33, "AD11"},  {34, "AD08"},
    {35, "AD10"},  {36, "RTRN"},  {37, "AC09"},  {38, "AC07"},  {39, "AC11"},  {40, "AC08"},  {41, "AC10"},
    {42, "BKSL"},  {43, "AB08"},  {44, "AB10"},  {45, "AB06"},  {46, "AB07"},  {47, "AB09"},  {48, "TAB"},
    {49, "SPCE"},  {50, "TLDE"},  {51, "BKSP"},  {53, "ESC"},   {54, "RWIN"},  {55, "LWIN"},  {56, "LFSH"},
    {57, "CAPS"},  {58, "LALT"},  {59, "LCTL"},  {60, "RTSH"},  {61, "RALT"},  {62, "RCTL"},  {64, "FK17"},
    {65, "KPDL"},  {67, "KPMU"},  {69, "KPAD"},  {71, "NMLK"},  {75, "KPDV"},  {76, "KPEN"},  {78, "KPSU"},
    {79, "FK18"},  {80, "FK19"},  {81, "KPEQ"},  {82, "KP0"},   {83, "KP1"},   {84, "KP2"},   {85, "KP3"},
    {86, "KP4"},   {87, "KP5"},   {88, "KP6"},   {89, "KP7"},   {91, "KP8"},   {92, "KP9"},   {96, "FK05"},
    {97, "FK06"},  {98, "FK07"},  {99, "FK03"},  {100, "FK08"}, {101, "FK09"}, {103, "FK11"}, {105, "FK13"},
    {106, "FK16"}, {107, "FK14"}, {109, "FK10"}, {111, "FK12"}, {113, "FK15"}, {114, "INS"},  {115, "HOME"},
    {116, "PGUP"}, {117, "DELE"}, {118, "FK04"}, {119, "END"},  {120, "FK02"}, {121, "PGDN"}, {122, "FK01"},
    {123, "LEFT"}, {124, "RGHT"}, {125, "DOWN"}, {126, "UP"},
};

}  // namespace

std::optional<std::string_view> xkbKeyName(std::uint16_t virtualKeyCode) {
  // A linear scan of about a hundred entries, where the first match wins.
  for (const auto& [code, name] : kKeys) {
    if (code == virtualKeyCode) return name;
  }
  return std::nullopt;
}

std::optional<std::uint16_t> virtualKeyCode(std::string_view xkbKeyName) {
  for (const auto& [code, name] : kKeys) {
    // Names are compared exactly, case included, so "ac01" finds nothing.
    if (name == xkbKeyName) return code;
  }
  return std::nullopt;
}

std::optional<unsigned int> xModifierMask(std::uint32_t hotKeyModifiers) {
  using namespace hot_key_modifier;
  // Any other bit makes the whole set unusable. For example, 0x100|0x400 returns nothing, because
  // 0x400 is none of the four bits.
  if ((hotKeyModifiers & ~(command | shift | option | control)) != 0) return std::nullopt;
  // Zero modifiers give mask 0, which means no modifiers, not nothing. Command with shift (0x300)
  // gives Mod4Mask|ShiftMask.
  unsigned int mask = 0;
  if (hotKeyModifiers & command) mask |= Mod4Mask;
  if (hotKeyModifiers & shift) mask |= ShiftMask;
  if (hotKeyModifiers & option) mask |= Mod1Mask;
  if (hotKeyModifiers & control) mask |= ControlMask;
  return mask;
}

std::uint64_t eventModifierFlags(unsigned int xModifierState) {
  // Only Lock, Shift, Control, Mod1 and Mod4 carry over. Every other bit of the X state is
  // dropped, so state 0 and a state with only Mod2 both give 0.
  std::uint64_t flags = 0;
  if (xModifierState & LockMask) flags |= event_flag::capsLock;
  if (xModifierState & ShiftMask) flags |= event_flag::shift;
  if (xModifierState & ControlMask) flags |= event_flag::control;
  if (xModifierState & Mod1Mask) flags |= event_flag::option;
  if (xModifierState & Mod4Mask) flags |= event_flag::command;
  return flags;
}

}  // namespace desktop::x11
