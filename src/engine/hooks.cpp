/*
 * Defines the shared hook table; resetting assigns one with null entries.
 */
#include "engine/hooks.h"

EngineHooks Hooks;

void ResetEngineHooks() { Hooks = EngineHooks{}; }
