// Zorvik Reader: a desktop client for the Velto novel site.

#include "app/Program.h"

int main(int argc, char** argv) { zorvik::app::RunProgram(argc, argv); }
