#pragma once

/// Records the current level as completed (result 1) through the central manager, if there is one.
void CompleteCurrentLevel();
