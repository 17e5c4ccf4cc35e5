// The state of the processor's vector unit between Qt's code and the system's.
#pragma once

// Qt's drawing code leaves the upper halves of the 256-bit AVX registers in use (its
// image routines return without clearing them). While they are in use, every
// 128-bit SSE instruction outside them pays a penalty: the C library's sin, cos and
// exp (SSE code) take ten times longer. The application clears them whenever control
// comes back from Qt's event processing; a caller that has just run Qt code (a
// benchmark after Qt started) may clear them itself. It costs a few cycles, and
// nothing on a processor without AVX.
void ClearUpperVectorState();
