#pragma once

#include <QString>

// How the installed files lie relative to one another, filled in by CMake from its install folders.

// The folder of the sound module relative to the folder of the installed program, e.g.
// "../lib/x86_64-linux-gnu/quillmarsh".
QString soundModuleDirFromProgram();
