#pragma once

// A key grab held by another X client (a connection of its own to the same
// display), as another program's hot key would be.
namespace X11KeyGrab {

// Grabs Super with the letter's key on the root window; false when the grab
// could not be made. Released by release() or at the program's end.
bool grabSuperLetterElsewhere(char letter);
void release();

} // namespace X11KeyGrab
