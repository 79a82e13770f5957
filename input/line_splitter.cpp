// LineSplitter is a header-only template; this unit keeps the target's
// source list honest and checks that the header stands alone.
#include "input/line_splitter.h"
