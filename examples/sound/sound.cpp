// Plays the two sounds in the folder Sounds of the working directory (the
// build puts them beside the program), one after the other.
#include "sound.h"

#include <iostream>

int Main() {
    for (const char* name : {"chime.wav", "buzz.wav"}) {
        std::cout << "Playing " << name << std::endl;
        playNamedSound(name);
    }
    std::cout << "Done." << std::endl;
    return 0;
}
