#include "frame/CommandPrompts.h"

#include "base/GlobalHelpers.h"

#include <iterator>

namespace {

struct CommandPrompt {
    int command;
    unsigned stringId;
};

// PDF (40091) has no prompt of its own.
constexpr CommandPrompt kCommandPrompts[] = {
    {32773, 63850}, // Lyric
    {32775, 63851}, // Bible
    {32772, 63852}, // Text
    {32774, 63853}, // Graphic
    {32997, 63854}, // Animation
    {32776, 63855}, // Video
    {33358, 63856}, // Video DVD
    {33357, 63857}, // Video feed
    {33052, 63858}, // Slideshow
    {33428, 63859}, // Web
    {32820, 63860}, // Sound
    {33055, 63861}, // Section
    {32777, 63862}, // Script control
    {33383, 63863}, // Sound control
    {32778, 63864}, // Comment
    {33315, 63865}, // Black
    {33316, 63866}, // White
};

} // namespace

unsigned GetCommandPromptId(int command)
{
    for (const CommandPrompt& prompt : kCommandPrompts)
        if (prompt.command == command)
            return prompt.stringId;
    return 0;
}

wxString GetCommandPrompt(int command)
{
    const unsigned id = GetCommandPromptId(command);
    return id ? LoadResString(id) : wxString();
}
