// The English sentences the translation benchmarks send, in turn.
#pragma once

inline const char* const kSentences[] = {
    "This is a pen.",
    "The children were reading books in the library.",
    "We walked to the station and took the train.",
    "She wrote a long letter to her mother.",
    "Dogs and cats are running in the garden.",
    "The government announced a new policy on energy.",
    "I bought three apples at the market yesterday.",
    "They have finished the difficult work.",
};
