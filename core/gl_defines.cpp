/*
 * Defines gl_defines, the program's one global TRunSettings object.
 */
#include "core/gl_defines.h"

TRunSettings gl_defines;
