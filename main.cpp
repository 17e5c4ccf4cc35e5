// Orva: operator program of the Kel ultrasonic pulsed-Doppler velocity profilers.
#include "window/Orva702_1.h"

int main(int argc, char** argv) { return Orva702_1::Run(argc, argv); }
