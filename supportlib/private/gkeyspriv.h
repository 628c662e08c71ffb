/*
 * gkeyspriv.h - the one table of the keys that type no character: for each,
 * its code (gevents.h), the name an event script and a record give it, its
 * X key symbol and the platform virtual key of convertKeyCode. The input
 * mapping (gplatform-input.cpp), the script reader and the recorder
 * (geventscript.cpp) and convertKeyCode read it; nothing else lists keys.
 */
#ifndef SUPPORTLIB_PRIVATE_GKEYSPRIV_H
#define SUPPORTLIB_PRIVATE_GKEYSPRIV_H

#include <string>

#include "gevents.h"

/// One key of the table.
struct SpecialKey {
    SpecialKeyCode code;
    const char* name;  ///< the script's and the record's name, "PageUp"
    unsigned keysym;   ///< the X key symbol of the key
    int virtualKey;    ///< VV of convertKeyCode's form 0x6B73VV00
};

/// Every key of the table, in the order of their codes (ESCAPE_KEY to
/// F15_KEY), and their number.
extern const SpecialKey kSpecialKeys[];
extern const int kSpecialKeyCount;

/// The key of a code, nullptr for a code not in the table.
const SpecialKey* specialKeyOfCode(int code);

/// The key whose name is name, in any case of ASCII letters ("pageup"),
/// nullptr for none.
const SpecialKey* specialKeyNamed(const std::string& name);

/// The code of the key that an X key symbol gives, 0 for a symbol of no key
/// of the table. The keypad's keys with Num Lock off and Shift+Tab give the
/// keys they stand for (KP_Up gives UP_ARROW_KEY, KP_Begin CLEAR_KEY).
int specialKeyOfKeysym(unsigned keysym);

/// The code of the key with a platform virtual key, 0 for none.
int specialKeyOfVirtualKey(int virtualKey);

#endif
