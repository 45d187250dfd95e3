// A count of the changes to the writable folder made outside the settings store (a pack unpacked,
// a partial package file): the browser build copies the folder to IndexedDB after a frame that
// saw one, as it does after a settings commit.
#pragma once

namespace ke {

class WritableChanges final {
public:
    /** The game thread changed files of the writable folder that must survive a restart. */
    static void note() { ++s_count; }
    static unsigned long long count() { return s_count; }

private:
    static inline unsigned long long s_count = 0;
};

} // namespace ke
