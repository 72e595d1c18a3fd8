// Where each window test finds the pointer.
#pragma once

namespace testsupport {

// The middle of the screen, where a display just started has it. Tests on one display
// follow each other, and windows ask the pointer where it is (hover looks, which target
// a drag is over): no test may start wherever the one before it left the pointer.
void PutPointerWhereANewDisplayHasIt();

} // namespace testsupport
