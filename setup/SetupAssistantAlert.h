// Whether the set-up assistant is offered at start-up: the value "Don't Show Setup
// Assistant Alert Dialog" under "Software\Velmora\Cantivo 4" of the machine's registry.
// Only its presence matters.
#pragma once

// True when the value is absent (the key is created when missing); false when the key
// cannot be read.
bool ShouldShowSetupAssistantAlert();
// Writes the value (1); a key that cannot be written leaves the question on.
void SuppressSetupAssistantAlert();
