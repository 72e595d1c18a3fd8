/* Video transition plug-ins: what a plug-in library exports so that the video module can
 * run its transitions between two clips.
 *
 * A plug-in is a shared library placed in the program folder's "VideoTransitions" folder.
 * The main program lists it by these three exports (names in the system's 8-bit code
 * page, at most 51 characters; the buffer is zeroed and 4096 bytes long):
 *
 *     void GetTransitionName(char* buffer);
 *     int32_t GetSubTransCount(void);                      optional, 1 when missing
 *     void GetSubTransName(int32_t index, char* buffer);   optional
 *
 * and the video module runs it through the two below. A library without them does not
 * load as a transition: the clips then cross-fade plainly.
 *
 * Every export is a plain C function with default visibility, for example
 *     extern "C" __attribute__((visibility("default"))) int32_t GetTransitionDescription(...)
 */
#ifndef CANTIVO_TRANSITION_PLUGIN_H
#define CANTIVO_TRANSITION_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Words of a transition description. */
enum {
    TRANSITION_WORD_OUTGOING_FLAGS = 0, /* flags of the clip that leaves */
    TRANSITION_WORD_INCOMING_FLAGS = 1, /* flags of the clip that arrives */
    TRANSITION_WORD_STEPS = 5,          /* number of steps of the transition */
    TRANSITION_WORDS = 6
};

/* A clip takes part in the transition (gets masks) when its flag word has one of these. */
#define TRANSITION_FLAG_MASKED 0x2
#define TRANSITION_FLAG_MASKED_ALT 0x4

/* Fills the six words for the sub-transition (words 2 to 4 are not read). Returns
 * nonzero on success; 0 fails the load. A step count of 0 ends the transition at once
 * with the new clip. */
typedef int32_t (*GetTransitionDescriptionFn)(int32_t subTransition, int32_t description[TRANSITION_WORDS]);

/* Writes width x height coverage bytes, top row first (0: the clip is not seen there,
 * 255: fully seen), for a clip at step of steps: the arriving clip (incoming nonzero)
 * goes from step 0 to steps, the leaving one from steps down to 0. The mask is
 * multiplied into the clip's alpha. Returns nonzero on success; 0 ends the transition
 * with the new clip. */
typedef int32_t (*RenderTransitionMaskFn)(int32_t subTransition, int32_t step, int32_t steps, int32_t incoming,
                                          int32_t width, int32_t height, uint8_t* mask);

#ifdef __cplusplus
}
#endif

#endif
