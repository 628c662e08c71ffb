/*
 * gkeys.cpp - the table of the keys that type no character
 * (private/gkeyspriv.h) and its look-ups, in plain C++.
 */
#include "gwindow.h"
#include "private/gkeyspriv.h"
#include "private/strlibpriv.h"

// X key symbols from the X protocol's list; virtual keys as convertKeyCode
// takes them.
const SpecialKey kSpecialKeys[] = {
    {ESCAPE_KEY, "Escape", 0xFF1B, 0x35},   {BACKSPACE_KEY, "Backspace", 0xFF08, 0x33},
    {TAB_KEY, "Tab", 0xFF09, 0x30},         {RETURN_KEY, "Return", 0xFF0D, 0x24},
    {CLEAR_KEY, "Clear", 0xFF0B, 0x47},     {ENTER_KEY, "Enter", 0xFF8D, 0x4C},
    {UP_ARROW_KEY, "Up", 0xFF52, 0x7E},     {DOWN_ARROW_KEY, "Down", 0xFF54, 0x7D},
    {LEFT_ARROW_KEY, "Left", 0xFF51, 0x7B}, {RIGHT_ARROW_KEY, "Right", 0xFF53, 0x7C},
    {HELP_KEY, "Help", 0xFF6A, 0x72},       {HOME_KEY, "Home", 0xFF50, 0x73},
    {PAGE_UP_KEY, "PageUp", 0xFF55, 0x74},  {PAGE_DOWN_KEY, "PageDown", 0xFF56, 0x79},
    {DELETE_KEY, "Delete", 0xFFFF, 0x75},   {END_KEY, "End", 0xFF57, 0x77},
    {F1_KEY, "F1", 0xFFBE, 0x7A},           {F2_KEY, "F2", 0xFFBF, 0x78},
    {F3_KEY, "F3", 0xFFC0, 0x63},           {F4_KEY, "F4", 0xFFC1, 0x76},
    {F5_KEY, "F5", 0xFFC2, 0x60},           {F6_KEY, "F6", 0xFFC3, 0x61},
    {F7_KEY, "F7", 0xFFC4, 0x62},           {F8_KEY, "F8", 0xFFC5, 0x64},
    {F9_KEY, "F9", 0xFFC6, 0x65},           {F10_KEY, "F10", 0xFFC7, 0x6D},
    {F11_KEY, "F11", 0xFFC8, 0x67},         {F12_KEY, "F12", 0xFFC9, 0x6F},
    {F13_KEY, "F13", 0xFFCA, 0x69},         {F14_KEY, "F14", 0xFFCB, 0x6B},
    {F15_KEY, "F15", 0xFFCC, 0x71},
};

const int kSpecialKeyCount = int(sizeof kSpecialKeys / sizeof kSpecialKeys[0]);

// specialKeyOfCode finds a row by position, so the row at index i must hold the code ESCAPE_KEY +
// i. This checks the number of rows; a new key also has to go in at the place of its code.
static_assert(sizeof kSpecialKeys / sizeof kSpecialKeys[0] == F15_KEY - ESCAPE_KEY + 1,
              "one row for every code, in order");

namespace {

// Key symbols that stand for a key of the table: Shift+Tab, and the keypad's
// keys with Num Lock off.
const struct {
    unsigned keysym;
    SpecialKeyCode code;
} kOtherKeysyms[] = {
    {0xFE20, TAB_KEY},         {0xFF89, TAB_KEY},        {0xFF91, F1_KEY},
    {0xFF92, F2_KEY},          {0xFF93, F3_KEY},         {0xFF94, F4_KEY},
    {0xFF95, HOME_KEY},        {0xFF96, LEFT_ARROW_KEY}, {0xFF97, UP_ARROW_KEY},
    {0xFF98, RIGHT_ARROW_KEY}, {0xFF99, DOWN_ARROW_KEY}, {0xFF9A, PAGE_UP_KEY},
    {0xFF9B, PAGE_DOWN_KEY},   {0xFF9C, END_KEY},        {0xFF9D, CLEAR_KEY},
    {0xFF9F, DELETE_KEY},
};

}  // namespace

// Indexes the table directly, so the range check has to come first. The pointer is to the table's
// own row, which the caller must not free; a code outside the range gives null.
const SpecialKey* specialKeyOfCode(int code) {
    if (code < ESCAPE_KEY || code > F15_KEY) return nullptr;
    return &kSpecialKeys[code - ESCAPE_KEY];
}

// Letter case is ignored for ASCII letters, so "pageup" finds the row named "PageUp". A name that
// no row has gives null.
const SpecialKey* specialKeyNamed(const std::string& name) {
    for (const SpecialKey& key : kSpecialKeys) {
        if (strlib_private::equalsIgnoringAsciiCase(name, key.name)) return &key;
    }
    return nullptr;
}

// The main table is searched first, then the additional symbols: 0xFF89 is in no row of the first,
// and the second turns it into TAB_KEY. 0 means that neither has the symbol.
int specialKeyOfKeysym(unsigned keysym) {
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.keysym == keysym) return key.code;
    }
    for (const auto& other : kOtherKeysyms) {
        if (other.keysym == keysym) return other.code;
    }
    return 0;
}

int specialKeyOfVirtualKey(int virtualKey) {
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.virtualKey == virtualKey) return key.code;
    }
    return 0;
}

int convertKeyCode(int code) {
    // The virtual key sits in bits 8 to 15; all other bits must match exactly, the low byte being
    // zero. 0x6B737E00 passes, and the shift leaves 0x7E, the up arrow; 0x6B737E01 gives 0.
    if ((unsigned(code) & 0xFFFF00FFu) != 0x6B730000u) return 0;
    return specialKeyOfVirtualKey(code >> 8 & 0xFF);
}
