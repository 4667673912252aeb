// Named virtual key codes: the platform's numbers for the keys of a keyboard, as the system's hot-key
// service takes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace KeyboardShortcuts {

// A virtual key code. Any integer can be wrapped; the named constants are the codes of the keys they
// name. (`return_` and `delete_` carry an underscore because their plain names are C++ keywords.)
struct Key {
  // The only state of a key: equality and hashing read this field alone. No range is checked, so
  // any 64-bit value, negative ones too, makes a Key. The default of 0 is always overwritten,
  // because the one constructor sets the field.
  std::int64_t rawValue = 0;

  // Because of explicit, an integer never turns into a Key by itself and must be wrapped by name,
  // as in Key(36). Because of constexpr, the named constants below can be compile-time values.
  constexpr explicit Key(std::int64_t rawValue) : rawValue(rawValue) {}

  // letters
  static const Key a;
  static const Key b;
  static const Key c;
  static const Key d;
  static const Key e;
  static const Key f;
  static const Key g;
  static const Key h;
  static const Key i;
  static const Key j;
  static const Key k;
  static const Key l;
  static const Key m;
  static const Key n;
  static const Key o;
  static const Key p;
  static const Key q;
  static const Key r;
  static const Key s;
  static const Key t;
  static const Key u;
  static const Key v;
  static const Key w;
  static const Key x;
  static const Key y;
  static const Key z;
  // digits
  static const Key zero;
  static const Key one;
  static const Key two;
  static const Key three;
  static const Key four;
  static const Key five;
  static const Key six;
  static const Key seven;
  static const Key eight;
  static const Key nine;
  // modifier keys
  static const Key capsLock;
  static const Key shift;
  static const Key function;
  static const Key control;
  static const Key option;
  static const Key command;
  static const Key rightCommand;
  static const Key rightOption;
  static const Key rightControl;
  static const Key rightShift;
  // punctuation and whitespace
  static const Key return_;
  static const Key backslash;
  static const Key backtick;
  static const Key comma;
  static const Key equal;
  static const Key minus;
  static const Key period;
  static const Key quote;
  static const Key semicolon;
  static const Key slash;
  static const Key space;
  static const Key tab;
  static const Key leftBracket;
  static const Key rightBracket;
  // navigation
  static const Key pageUp;
  static const Key pageDown;
  static const Key home;
  static const Key end;
  static const Key upArrow;
  static const Key rightArrow;
  static const Key downArrow;
  static const Key leftArrow;
  // editing and media
  static const Key escape;
  static const Key delete_;
  static const Key deleteForward;
  static const Key help;
  static const Key mute;
  static const Key volumeUp;
  static const Key volumeDown;
  // function keys
  static const Key f1;
  static const Key f2;
  static const Key f3;
  static const Key f4;
  static const Key f5;
  static const Key f6;
  static const Key f7;
  static const Key f8;
  static const Key f9;
  static const Key f10;
  static const Key f11;
  static const Key f12;
  static const Key f13;
  static const Key f14;
  static const Key f15;
  static const Key f16;
  static const Key f17;
  static const Key f18;
  static const Key f19;
  static const Key f20;
  // keypad
  static const Key keypad0;
  static const Key keypad1;
  static const Key keypad2;
  static const Key keypad3;
  static const Key keypad4;
  static const Key keypad5;
  static const Key keypad6;
  static const Key keypad7;
  static const Key keypad8;
  static const Key keypad9;
  static const Key keypadClear;
  static const Key keypadDecimal;
  static const Key keypadDivide;
  static const Key keypadEnter;
  static const Key keypadEquals;
  static const Key keypadMinus;
  static const Key keypadMultiply;
  static const Key keypadPlus;

  // Every named key, in declaration order.
  static const std::array<Key, 113> allNamed;

  // The defaulted comparison compares rawValue only and C++20 derives != from it. So Key(0) ==
  // Key::a holds, and a wrapped integer matches the named constant with the same code.
  bool operator==(const Key&) const = default;
};

// Letter codes do not follow the alphabet: a is 0, s is 1, d is 2, f is 3, and b is 11. Adding 1
// to a letter's rawValue does not give the next letter. None of the named keys uses 10.
inline constexpr Key Key::a{0};
inline constexpr Key Key::b{11};
inline constexpr Key Key::c{8};
inline constexpr Key Key::d{2};
inline constexpr Key Key::e{14};
inline constexpr Key Key::f{3};
inline constexpr Key Key::g{5};
inline constexpr Key Key::h{4};
inline constexpr Key Key::i{34};
inline constexpr Key Key::j{38};
inline constexpr Key Key::k{40};
inline constexpr Key Key::l{37};
inline constexpr Key Key::m{46};
inline constexpr Key Key::n{45};
inline constexpr Key Key::o{31};
inline constexpr Key Key::p{35};
inline constexpr Key Key::q{12};
inline constexpr Key Key::r{15};
inline constexpr Key Key::s{1};
inline constexpr Key Key::t{17};
inline constexpr Key Key::u{32};
inline constexpr Key Key::v{9};
inline constexpr Key Key::w{13};
inline constexpr Key Key::x{7};
inline constexpr Key Key::y{16};
inline constexpr Key Key::z{6};
// Digit codes are not in digit order either: one to four are 18–21, five is 23 and six is 22, and
// zero is 29. A digit cannot be worked out as rawValue minus a fixed offset.
inline constexpr Key Key::zero{29};
inline constexpr Key Key::one{18};
inline constexpr Key Key::two{19};
inline constexpr Key Key::three{20};
inline constexpr Key Key::four{21};
inline constexpr Key Key::five{23};
inline constexpr Key Key::six{22};
inline constexpr Key Key::seven{26};
inline constexpr Key Key::eight{28};
inline constexpr Key Key::nine{25};
inline constexpr Key Key::capsLock{57};
// Modifier codes fill 54–63, with the right-hand keys among them: rightCommand is 54, just below
// command at 55, and rightShift, rightOption and rightControl are 60–62.
inline constexpr Key Key::shift{56};
inline constexpr Key Key::function{63};
inline constexpr Key Key::control{59};
inline constexpr Key Key::option{58};
inline constexpr Key Key::command{55};
inline constexpr Key Key::rightCommand{54};
inline constexpr Key Key::rightOption{61};
inline constexpr Key Key::rightControl{62};
inline constexpr Key Key::rightShift{60};
inline constexpr Key Key::return_{36};
inline constexpr Key Key::backslash{42};
inline constexpr Key Key::backtick{50};
inline constexpr Key Key::comma{43};
// equal at 24 and minus at 27 sit inside the digit block 18–29, so a range test on 18–29 is not a
// test for digits.
inline constexpr Key Key::equal{24};
inline constexpr Key Key::minus{27};
inline constexpr Key Key::period{47};
inline constexpr Key Key::quote{39};
inline constexpr Key Key::semicolon{41};
inline constexpr Key Key::slash{44};
inline constexpr Key Key::space{49};
inline constexpr Key Key::tab{48};
inline constexpr Key Key::leftBracket{33};
inline constexpr Key Key::rightBracket{30};
// Navigation codes lie in 115–126, and the arrows take 123–126 in the order left, right, down, up.
inline constexpr Key Key::pageUp{116};
inline constexpr Key Key::pageDown{121};
inline constexpr Key Key::home{115};
inline constexpr Key Key::end{119};
inline constexpr Key Key::upArrow{126};
inline constexpr Key Key::rightArrow{124};
inline constexpr Key Key::downArrow{125};
inline constexpr Key Key::leftArrow{123};
// Escape's code 53 is the same number recorder_cocoa.cpp keeps as its own kEscapeKeyCode. The two
// are separate constants, so changing one leaves the other as it is.
inline constexpr Key Key::escape{53};
inline constexpr Key Key::delete_{51};
inline constexpr Key Key::deleteForward{117};
inline constexpr Key Key::help{114};
// The media keys take 72–74, among the keypad codes.
inline constexpr Key Key::mute{74};
inline constexpr Key Key::volumeUp{72};
inline constexpr Key Key::volumeDown{73};
// Function key codes are scattered: f1 is 122, f2 is 120, f3 is 99 and f4 is 118. f17 to f20 are
// 64, 79, 80 and 90, away from the rest, which lie in 96–122. f12's 111 is the number
// recorder_cocoa.cpp compares against as kF12KeyCode.
inline constexpr Key Key::f1{122};
inline constexpr Key Key::f2{120};
inline constexpr Key Key::f3{99};
inline constexpr Key Key::f4{118};
inline constexpr Key Key::f5{96};
inline constexpr Key Key::f6{97};
inline constexpr Key Key::f7{98};
inline constexpr Key Key::f8{100};
inline constexpr Key Key::f9{101};
inline constexpr Key Key::f10{109};
inline constexpr Key Key::f11{103};
inline constexpr Key Key::f12{111};
inline constexpr Key Key::f13{105};
inline constexpr Key Key::f14{107};
inline constexpr Key Key::f15{113};
inline constexpr Key Key::f16{106};
inline constexpr Key Key::f17{64};
inline constexpr Key Key::f18{79};
inline constexpr Key Key::f19{80};
inline constexpr Key Key::f20{90};
// keypad0 to keypad7 are the consecutive codes 82–89. keypad8 jumps to 91 because 90 is f20's
// code.
inline constexpr Key Key::keypad0{82};
inline constexpr Key Key::keypad1{83};
inline constexpr Key Key::keypad2{84};
inline constexpr Key Key::keypad3{85};
inline constexpr Key Key::keypad4{86};
inline constexpr Key Key::keypad5{87};
inline constexpr Key Key::keypad6{88};
inline constexpr Key Key::keypad7{89};
inline constexpr Key Key::keypad8{91};
inline constexpr Key Key::keypad9{92};
// The keypad's clear, decimal and operator keys lie between 65 and 81, mixed with media and
// function key codes.
inline constexpr Key Key::keypadClear{71};
inline constexpr Key Key::keypadDecimal{65};
inline constexpr Key Key::keypadDivide{75};
inline constexpr Key Key::keypadEnter{76};
inline constexpr Key Key::keypadEquals{81};
inline constexpr Key Key::keypadMinus{78};
inline constexpr Key Key::keypadMultiply{67};
inline constexpr Key Key::keypadPlus{69};

// Entries follow the declaration order above. All 113 named codes differ from one another, so each
// appears once, and a search by rawValue finds at most one entry. Adding a key means raising 113
// both here and in the declaration. Key has no default constructor, so a list shorter than the
// size does not compile; it is never padded.
inline constexpr std::array<Key, 113> Key::allNamed{Key::a,
                                                    Key::b,
                                                    Key::c,
                                                    Key::d,
                                                    Key::e,
                                                    Key::f,
                                                    Key::g,
                                                    Key::h,
                                                    Key::i,
                                                    Key::j,
                                                    Key::k,
                                                    Key::l,
                                                    Key::m,
                                                    Key::n,
                                                    Key::o,
                                                    Key::p,
                                                    Key::q,
                                                    Key::r,
                                                    Key::s,
                                                    Key::t,
                                                    Key::u,
                                                    Key::v,
                                                    Key::w,
                                                    Key::x,
                                                    Key::y,
                                                    Key::z,
                                                    Key::zero,
                                                    Key::one,
                                                    Key::two,
                                                    Key::three,
                                                    Key::four,
                                                    Key::five,
                                                    Key::six,
                                                    Key::seven,
                                                    Key::eight,
                                                    Key::nine,
                                                    Key::capsLock,
                                                    Key::shift,
                                                    Key::function,
                                                    Key::control,
                                                    Key::option,
                                                    Key::command,
                                                    Key::rightCommand,
                                                    Key::rightOption,
                                                    Key::rightControl,
                                                    Key::rightShift,
                                                    Key::return_,
                                                    Key::backslash,
                                                    Key::backtick,
                                                    Key::comma,
                                                    Key::equal,
                                                    Key::minus,
                                                    Key::period,
                                                    Key::quote,
                                                    Key::semicolon,
                                                    Key::slash,
                                                    Key::space,
                                                    Key::tab,
                                                    Key::leftBracket,
                                                    Key::rightBracket,
                                                    Key::pageUp,
                                                    Key::pageDown,
                                                    Key::home,
                                                    Key::end,
                                                    Key::upArrow,
                                                    Key::rightArrow,
                                                    Key::downArrow,
                                                    Key::leftArrow,
                                                    Key::escape,
                                                    Key::delete_,
                                                    Key::deleteForward,
                                                    Key::help,
                                                    Key::mute,
                                                    Key::volumeUp,
                                                    Key::volumeDown,
                                                    Key::f1,
                                                    Key::f2,
                                                    Key::f3,
                                                    Key::f4,
                                                    Key::f5,
                                                    Key::f6,
                                                    Key::f7,
                                                    Key::f8,
                                                    Key::f9,
                                                    Key::f10,
                                                    Key::f11,
                                                    Key::f12,
                                                    Key::f13,
                                                    Key::f14,
                                                    Key::f15,
                                                    Key::f16,
                                                    Key::f17,
                                                    Key::f18,
                                                    Key::f19,
                                                    Key::f20,
                                                    Key::keypad0,
                                                    Key::keypad1,
                                                    Key::keypad2,
                                                    Key::keypad3,
                                                    Key::keypad4,
                                                    Key::keypad5,
                                                    Key::keypad6,
                                                    Key::keypad7,
                                                    Key::keypad8,
                                                    Key::keypad9,
                                                    Key::keypadClear,
                                                    Key::keypadDecimal,
                                                    Key::keypadDivide,
                                                    Key::keypadEnter,
                                                    Key::keypadEquals,
                                                    Key::keypadMinus,
                                                    Key::keypadMultiply,
                                                    Key::keypadPlus};

}  // namespace KeyboardShortcuts

// The specialization lets Key be the key of std::unordered_map and std::unordered_set.
template <>
struct std::hash<KeyboardShortcuts::Key> {
  std::size_t operator()(const KeyboardShortcuts::Key& key) const noexcept {
    // Only rawValue is hashed, the same field operator== compares, so equal keys always hash
    // alike. For example, Key(0) and Key::a fall into the same bucket.
    return std::hash<std::int64_t>{}(key.rawValue);
  }
};
