#pragma once
// Keeping a finished job in Mine. The creations store installs its keeper when it is part of
// the app; until then nothing is kept.
#include <functional>

class Job;

// Keeps the job in Mine when it is done, has no error and has an answer text or media, and
// Mine does not hold it yet. True when the job is in Mine afterwards (just kept, or kept
// before); false when nothing was kept, also when there is no store.
bool keepCreation(Job *job);

// The store's keeper; an empty function removes it.
void setCreationKeeper(std::function<bool(Job *)> keeper);
