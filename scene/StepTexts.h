#pragma once
// The Japanese instruction line of a work step: what a learner does to repeat the step.
// Built from the step whenever the step list is filled; never stored in the step.
#include "scene/Records.h"

// The instruction of a step of `type` with its three numbers and two texts, in code page 932.
// A type without an instruction (also one outside 0..556) gives "文字が割り当てられていません。".
// "%f" values are written in the C locale whatever the process locale; "%d" values are truncated
// toward zero after clamping to the int range (NaN counts as 0). The step's text is inserted as
// it stands, up to a NUL byte if it holds one.
CString BuildWorkStepText(StepType type, float param1, float param2, float param3, const CString& text,
                          const CString& text2);

// The same for a recorded step (its type, numbers, text and text2).
CString BuildWorkStepText(const COperation& step);
