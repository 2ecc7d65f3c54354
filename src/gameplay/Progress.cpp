#include "gameplay/Progress.h"

void CompleteCurrentLevel() {}
