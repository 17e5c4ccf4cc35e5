// The value and list handlers of the probe-geometry panels (receiver angle,
// emitter-receiver distance, receiver shifts, emitting and receiving probe), which
// the operator window and the simulation window share: each only stores its value;
// whoever opened the panel derives the new set-up once it is closed.
#pragma once

class TFormBindings;

void Register_Probe_Geometry_Handlers(TFormBindings& B);
