// The program's authorship notice: the version window shows it and the
// Windows executable's version record carries it. A macro, so that the
// resource compiler reads the same text.
#pragma once

#define ZORVEL_AUTHORSHIP_NOTICE "(C) Zorvel developers"
