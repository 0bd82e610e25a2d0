// Term extraction's engine work on one sentence: the sentence search of the
// term lists (request 34), the guess of their equivalents in the translation
// (33) and, when given, the sentence handed back to the engine (12), which
// the guess made the engine's own. A window's server gets the three at once
// and answers them in order, in one round trip.
#pragma once

#include "engineAccess.h"

// Which answered: 1 the search, 2 the guess, 4 the hand-back; codes gets each
// one's result code. Where the three cannot go at once, the guess is asked
// only after a search that answered.
int EngineTermStep(CengineAccessBase* engine, CengineAccessParam* search, CengineAccessParam* guess,
                   CengineAccessParam* restore, int codes[3]);
